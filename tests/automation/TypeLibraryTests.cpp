// The registered type library of the automation layer, as VBA's object
// browser, PowerShell and .NET's importer read it: every interface dual and
// oleautomation with automation types only, the ids, names, defaults and
// optional arguments that scripts are written against, the default member
// and the enumerator marked, and the reader's outgoing interface.
#include "OrvEventLogAuto_idl.h"
#include "OrvHolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// What one member of an interface is.
struct Member {
    MEMBERID id;
    INVOKEKIND kind;
    std::vector<std::wstring> names;  // the member's, then its parameters'
    // The optional parameter's default, or -1 for none; VT_ERROR for an
    // optional VARIANT without default.
    LONG defaultValue = -1;
};

using Members = std::multimap<std::wstring, Member>;

// DualInterface finds an interface by its IID, MembersOf turns its functions into Member records
// and checks their types, and ExpectMembers compares the records with a table. A test that only
// lists members therefore covers their types as well.
class TypeLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // The library is found through the registry as version 1.0. A fatal failure in SetUp keeps
        // the test body from running, so no test goes on with a null library.
        ASSERT_EQ(S_OK, LoadRegTypeLib(LIBID_OrvEventLog, 1, 0, 0x409, library.put()))
            << "is OrvEventLogAuto.dll registered?";
    }

    // The vtable half of a dual interface, with its flags checked.
    OrvComPtr<ITypeInfo> DualInterface(REFIID iid) {
        // The checks here are EXPECT because ASSERT needs a function that returns void. An empty
        // pointer reports the failure instead, and the callers assert on it.
        OrvComPtr<ITypeInfo> dispatch;
        EXPECT_EQ(S_OK, library->GetTypeInfoOfGuid(iid, dispatch.put()));
        if (!dispatch) return {};
        TYPEATTR* attr = nullptr;
        EXPECT_EQ(S_OK, dispatch->GetTypeAttr(&attr));
        EXPECT_EQ(TKIND_DISPATCH, attr->typekind);
        EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
        // Attributes go back to the type info that handed them out, so these are released before
        // attr is reused for the vtable half.
        dispatch->ReleaseTypeAttr(attr);
        HREFTYPE vtable = 0;
        // Index -1 leads from the dispatch half of a dual interface to its vtable half. That half
        // shows the real signatures, with the HRESULT return and the [out, retval] parameter,
        // which MembersOf relies on.
        EXPECT_EQ(S_OK, dispatch->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtable));
        OrvComPtr<ITypeInfo> info;
        EXPECT_EQ(S_OK, dispatch->GetRefTypeInfo(vtable, info.put()));
        if (!info) return {};
        EXPECT_EQ(S_OK, info->GetTypeAttr(&attr));
        EXPECT_EQ(TKIND_INTERFACE, attr->typekind);
        EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
        EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
        info->ReleaseTypeAttr(attr);
        return info;
    }

    // Every member of the interface's own, each type checked on the way.
    static Members MembersOf(ITypeInfo* info) {
        Members members;
        TYPEATTR* attr = nullptr;
        EXPECT_EQ(S_OK, info->GetTypeAttr(&attr));
        // For a vtable interface cFuncs counts only the functions it declares itself, not those
        // inherited from IDispatch.
        const UINT count = attr ? attr->cFuncs : 0;
        if (attr) info->ReleaseTypeAttr(attr);
        for (UINT i = 0; i < count; ++i) {
            FUNCDESC* desc = nullptr;
            EXPECT_EQ(S_OK, info->GetFuncDesc(i, &desc));
            if (!desc) continue;
            Member member{desc->memid, desc->invkind, {}};
            // There is room for the member's name and seven parameter names. The caller owns the
            // strings GetNames fills in, so each is freed once copied.
            BSTR names[8] = {};
            UINT named = 0;
            EXPECT_EQ(S_OK, info->GetNames(desc->memid, names, 8, &named));
            for (UINT n = 0; n < named; ++n) {
                member.names.emplace_back(names[n]);
                SysFreeString(names[n]);
            }
            // The names a caller passes: a property's value and the
            // [out, retval] result have none.
            SHORT passed = desc->cParams;
            if (passed > 0 && (desc->lprgelemdescParam[passed - 1].paramdesc.wParamFlags &
                               PARAMFLAG_FRETVAL)) {
                --passed;
            }
            if (desc->invkind == INVOKE_PROPERTYPUT) passed = 0;
            // For a getter with nothing but its result, passed goes from 1 to 0 and one name
            // stays. For Item, the index and the result give 2, then 1, so two names stay. The min
            // keeps resize from padding the list with empty names.
            member.names.resize(std::min<std::size_t>(member.names.size(), 1u + passed));
            SCOPED_TRACE(testing::PrintToString(member.names.at(0)));
            EXPECT_EQ(VT_HRESULT, desc->elemdescFunc.tdesc.vt);
            const bool enumerator = desc->memid == DISPID_NEWENUM;
            // The equality works both ways: the enumerator must be restricted, and a function with
            // another id must not be.
            EXPECT_EQ(enumerator, (desc->wFuncFlags & FUNCFLAG_FRESTRICTED) != 0);
            // Unlike the names, the types are checked for all parameters, including the result and
            // a setter's value. The record has room for one default, so it suits members with at
            // most one optional parameter.
            for (SHORT p = 0; p < desc->cParams; ++p) {
                const ELEMDESC& param = desc->lprgelemdescParam[p];
                ExpectAutomationType(param.tdesc, enumerator);
                const USHORT flags = param.paramdesc.wParamFlags;
                if (flags & PARAMFLAG_FHASDEFAULT) {
                    EXPECT_TRUE(flags & PARAMFLAG_FOPT);
                    const VARIANT& value = param.paramdesc.pparamdescex->varDefaultValue;
                    EXPECT_EQ(VT_I4, V_VT(&value));
                    member.defaultValue = V_I4(&value);
                } else if (flags & PARAMFLAG_FOPT) {
                    // Without a default in the library, only a VARIANT can show that the argument
                    // was left out: it then arrives as VT_ERROR with DISP_E_PARAMNOTFOUND.
                    EXPECT_EQ(VT_VARIANT, param.tdesc.vt);
                    member.defaultValue = VT_ERROR;
                }
            }
            info->ReleaseFuncDesc(desc);
            members.emplace(member.names.at(0), member);
        }
        return members;
    }

    // BSTR, VARIANT, DATE, LONG, double, VARIANT_BOOL, IDispatch* and
    // SAFEARRAY of VARIANT, by value or as the [out, retval] pointer;
    // IUnknown* only for the enumerator.
    static void ExpectAutomationType(const TYPEDESC& type, bool enumerator) {
        // One pointer level is taken off, so a LONG* result, VT_PTR to VT_I4, is judged as VT_I4.
        // A pointer to a pointer or to a custom interface is still VT_PTR or VT_USERDEFINED after
        // that and ends in the default branch.
        const TYPEDESC* base = type.vt == VT_PTR ? type.lptdesc : &type;
        switch (base->vt) {
            case VT_BSTR: case VT_VARIANT: case VT_DATE: case VT_I4: case VT_R8: case VT_BOOL:
            case VT_DISPATCH:
                break;
            case VT_UNKNOWN: EXPECT_TRUE(enumerator); break;
            case VT_SAFEARRAY: EXPECT_EQ(VT_VARIANT, base->lptdesc->vt); break;
            default: ADD_FAILURE() << "not an automation type: VARTYPE " << base->vt;
        }
    }

    // One name can carry a getter and a setter, so entries are matched by name and kind. With the
    // counts equal and each expected pair found, an added member fails the test just as a missing
    // one does. The ASSERT leaves only this function, not the calling test.
    static void ExpectMembers(const Members& actual,
                              const std::vector<std::pair<std::wstring, Member>>& expected) {
        ASSERT_EQ(expected.size(), actual.size());
        for (const auto& [name, want] : expected) {
            SCOPED_TRACE(testing::PrintToString(name));
            bool found = false;
            auto [begin, end] = actual.equal_range(name);
            for (auto it = begin; it != end; ++it) {
                if (it->second.kind != want.kind) continue;
                found = true;
                EXPECT_EQ(want.id, it->second.id);
                EXPECT_EQ(want.names, it->second.names);
                EXPECT_EQ(want.defaultValue, it->second.defaultValue);
            }
            EXPECT_TRUE(found);
        }
    }

    OrvComPtr<ITypeLib> library;
};

const INVOKEKIND kCall = INVOKE_FUNC;
const INVOKEKIND kGet = INVOKE_PROPERTYGET;
const INVOKEKIND kPut = INVOKE_PROPERTYPUT;

// The table has 15 entries for 14 ids, since Position is read and written under id 5. Early-bound
// clients store the ids, so changing one breaks them even if the name stays.
TEST_F(TypeLibrary, TheReadersMembers) {
    OrvComPtr<ITypeInfo> info = DualInterface(IID_IOrvEventLogReader);
    ASSERT_TRUE(info);
    ExpectMembers(MembersOf(info.get()),
                  {{L"Open", {1, kCall, {L"Open", L"Url"}}},
                   {L"Url", {2, kGet, {L"Url"}}},
                   {L"Count", {3, kGet, {L"Count"}}},
                   {L"BufferSize", {4, kGet, {L"BufferSize"}}},
                   {L"Position", {5, kGet, {L"Position"}}},
                   {L"Position", {5, kPut, {L"Position"}}},
                   {L"Read", {6, kCall, {L"Read", L"MaxCount"}, 100}},
                   {L"ReadNewest", {7, kCall, {L"ReadNewest", L"MaxCount"}, 10}},
                   {L"ReadTable", {8, kCall, {L"ReadTable", L"MaxCount"}, 100}},
                   {L"Clear", {9, kCall, {L"Clear"}}},
                   {L"ClearAll", {10, kCall, {L"ClearAll"}}},
                   {L"Subscribe", {11, kCall, {L"Subscribe", L"Callback"}, VT_ERROR}},
                   {L"WaitForEvents", {12, kCall, {L"WaitForEvents", L"TimeoutMs"}}},
                   {L"Unsubscribe", {13, kCall, {L"Unsubscribe"}}},
                   {L"Lost", {14, kGet, {L"Lost"}}}});
}

// DISPID_VALUE is 0 and lets a script index the collection without naming Item. DISPID_NEWENUM is
// -4, the id that For Each asks for.
TEST_F(TypeLibrary, TheCollectionsDefaultMemberAndEnumerator) {
    OrvComPtr<ITypeInfo> info = DualInterface(IID_IOrvEvents);
    ASSERT_TRUE(info);
    ExpectMembers(MembersOf(info.get()),
                  {{L"Count", {1, kGet, {L"Count"}}},
                   {L"Item", {DISPID_VALUE, kGet, {L"Item", L"Index"}}},
                   {L"_NewEnum", {DISPID_NEWENUM, kGet, {L"_NewEnum"}}},
                   {L"Lost", {2, kGet, {L"Lost"}}},
                   {L"Last", {3, kGet, {L"Last"}}}});
}

// The entries are all getters, so scripts cannot change an event through this interface.
TEST_F(TypeLibrary, TheEventsMembers) {
    OrvComPtr<ITypeInfo> info = DualInterface(IID_IOrvEvent);
    ASSERT_TRUE(info);
    ExpectMembers(MembersOf(info.get()),
                  {{L"Sequence", {1, kGet, {L"Sequence"}}},
                   {L"Time", {2, kGet, {L"Time"}}},
                   {L"TimeText", {3, kGet, {L"TimeText"}}},
                   {L"Type", {4, kGet, {L"Type"}}},
                   {L"TypeName", {5, kGet, {L"TypeName"}}},
                   {L"Domain", {6, kGet, {L"Domain"}}},
                   {L"Number", {7, kGet, {L"Number"}}},
                   {L"ArgumentCount", {8, kGet, {L"ArgumentCount"}}},
                   {L"Arguments", {9, kGet, {L"Arguments"}}},
                   {L"Argument", {10, kGet, {L"Argument", L"Index"}}}});
}

TEST_F(TypeLibrary, TheReaderClassAndItsOutgoingInterface) {
    OrvComPtr<ITypeInfo> reader;
    ASSERT_EQ(S_OK, library->GetTypeInfoOfGuid(CLSID_Reader, reader.put()));
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, reader->GetTypeAttr(&attr));
    EXPECT_EQ(TKIND_COCLASS, attr->typekind);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCANCREATE);
    // The loop below runs over exactly two interfaces, so the test stops here if the class lists
    // another number.
    ASSERT_EQ(2, attr->cImplTypes);
    reader->ReleaseTypeAttr(attr);
    std::map<int, GUID> implemented;
    // The flags serve as the map key: the default interface gives 1, the default source interface
    // 1 | 2 = 3. If either is missing, operator[] yields a zeroed GUID and the comparison below
    // fails.
    for (UINT i = 0; i < 2; ++i) {
        INT flags = 0;
        ASSERT_EQ(S_OK, reader->GetImplTypeFlags(i, &flags));
        HREFTYPE ref = 0;
        ASSERT_EQ(S_OK, reader->GetRefTypeOfImplType(i, &ref));
        OrvComPtr<ITypeInfo> type;
        ASSERT_EQ(S_OK, reader->GetRefTypeInfo(ref, type.put()));
        ASSERT_EQ(S_OK, type->GetTypeAttr(&attr));
        implemented[flags] = attr->guid;
        type->ReleaseTypeAttr(attr);
    }
    EXPECT_TRUE(IsEqualIID(IID_IOrvEventLogReader, implemented[IMPLTYPEFLAG_FDEFAULT]));
    EXPECT_TRUE(IsEqualIID(DIID__IOrvEventLogReaderEvents,
                           implemented[IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE]));

    OrvComPtr<ITypeInfo> events;
    ASSERT_EQ(S_OK, library->GetTypeInfoOfGuid(DIID__IOrvEventLogReaderEvents, events.put()));
    ASSERT_EQ(S_OK, events->GetTypeAttr(&attr));
    EXPECT_EQ(TKIND_DISPATCH, attr->typekind);
    // Without the dual flag the events are delivered through IDispatch::Invoke alone, so a sink
    // needs no vtable of its own for them.
    EXPECT_FALSE(attr->wTypeFlags & TYPEFLAG_FDUAL);
    events->ReleaseTypeAttr(attr);
    LPOLESTR name[] = {const_cast<LPOLESTR>(L"OnEvent")};
    MEMBERID id = 0;
    ASSERT_EQ(S_OK, events->GetIDsOfNames(name, 1, &id));
    EXPECT_EQ(1, id);

    // Events and Event come only from a reader.
    for (const GUID* clsid : {&CLSID_Events, &CLSID_Event}) {
        OrvComPtr<ITypeInfo> type;
        ASSERT_EQ(S_OK, library->GetTypeInfoOfGuid(*clsid, type.put()));
        ASSERT_EQ(S_OK, type->GetTypeAttr(&attr));
        // This flag tells tools whether they may offer the class for creation with New.
        EXPECT_FALSE(attr->wTypeFlags & TYPEFLAG_FCANCREATE);
        type->ReleaseTypeAttr(attr);
    }
}

}  // namespace
