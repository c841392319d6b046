// The type library as regsvr32 registered it for this build's architecture
// (its win32 or win64 entry), against the C declarations that the
// component and its clients are built from (OrvEventLog.h): the
// library's attributes, every record's size and field offsets, each
// interface's methods in vtable order with their offsets, the GUIDs, the
// enumerations and the creatable class.
#include "OrvEventLog.h"
#include "ModulePaths.h"
#include "RegistryReading.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace orvtest;

namespace {

// The entry of the registration that programs of this build's architecture
// load.
#if defined(_WIN64)
constexpr SYSKIND kSysKind = SYS_WIN64;
constexpr const wchar_t* kSysKindKey = L"win64";
#else
constexpr SYSKIND kSysKind = SYS_WIN32;
constexpr const wchar_t* kSysKindKey = L"win32";
#endif

// The byte offset of a virtual method in its interface's vtable. With the
// compiler's C++ ABI a pointer to a virtual member holds that offset plus one.
template <class Method>
std::ptrdiff_t VtableOffset(Method method) {
    // The member pointer must be two pointer-sized words, the first holding the function and the
    // second an adjustment to the object pointer. With a shorter form the copy below would read
    // past the end of method, so such a compiler is stopped here.
    static_assert(sizeof(Method) == 2 * sizeof(std::ptrdiff_t), "an ABI we do not know");
    std::ptrdiff_t parts[2];
    // The language has no cast from a member pointer to an integer, so the bytes are copied out.
    std::memcpy(parts, &method, sizeof(parts));
    // Slot offsets are multiples of the pointer size, which leaves the low bit free to mark a
    // virtual method. The fourth slot of a 64-bit vtable is at 3 * 8 = 24, is held as 25, and
    // comes back as 24.
    EXPECT_EQ(1, parts[0] & 1) << "not a virtual method";
    return parts[0] - 1;
}

// With the default id the name is that of the type itself, otherwise that of the member. A failed
// call is recorded and gives an empty string, so the caller's comparison fails as well instead of
// stopping the test.
std::wstring NameOf(ITypeInfo* info, MEMBERID id = MEMBERID_NIL) {
    OrvBstr name;
    EXPECT_EQ(S_OK, info->GetDocumentation(id, name.put(), nullptr, nullptr, nullptr));
    return name ? std::wstring(name.get(), name.Length()) : std::wstring();
}

// A type without a help string yields a null BSTR, which becomes an empty string here. The
// IEnumEvents entry, whose expected help is empty, depends on that.
std::wstring HelpStringOf(ITypeInfo* info) {
    OrvBstr help;
    EXPECT_EQ(S_OK, info->GetDocumentation(MEMBERID_NIL, nullptr, help.put(), nullptr, nullptr));
    return help ? std::wstring(help.get(), help.Length()) : std::wstring();
}

// Frees what GetTypeAttr, GetVarDesc and GetFuncDesc hand out.
class TypeAttr {
public:
    // A constructor cannot use the ASSERT macros, which return from the function. A failure is
    // therefore only recorded and attr_ stays null, and the code that creates the object has to
    // test it before using the arrow operator.
    explicit TypeAttr(ITypeInfo* info) : info_(info) { EXPECT_EQ(S_OK, info->GetTypeAttr(&attr_)); }
    // A copy would hold the same TYPEATTR and release it a second time.
    TypeAttr(const TypeAttr&) = delete;
    TypeAttr& operator=(const TypeAttr&) = delete;
    ~TypeAttr() {
        if (attr_) info_->ReleaseTypeAttr(attr_);
    }
    const TYPEATTR* operator->() const { return attr_; }
    explicit operator bool() const { return attr_ != nullptr; }

private:
    // Borrowed: no reference is added here, and the destructor calls through this pointer.
    ITypeInfo* info_;
    TYPEATTR* attr_ = nullptr;
};

// The index is the position among the type's variables, from 0 to cVars - 1, and not a member id.
// The id that NameOf needs is read from the description's memid. Record fields and enumeration
// constants both come through here.
class VarDesc {
public:
    VarDesc(ITypeInfo* info, UINT index) : info_(info) {
        EXPECT_EQ(S_OK, info->GetVarDesc(index, &desc_));
    }
    VarDesc(const VarDesc&) = delete;
    VarDesc& operator=(const VarDesc&) = delete;
    ~VarDesc() {
        if (desc_) info_->ReleaseVarDesc(desc_);
    }
    const VARDESC* operator->() const { return desc_; }
    explicit operator bool() const { return desc_ != nullptr; }

private:
    ITypeInfo* info_;
    VARDESC* desc_ = nullptr;
};

// The index counts the interface's own functions from 0. The inherited IUnknown methods are not
// among them, which is why the vtable test adds 3 to the index to get the slot.
class FuncDesc {
public:
    FuncDesc(ITypeInfo* info, UINT index) : info_(info) {
        EXPECT_EQ(S_OK, info->GetFuncDesc(index, &desc_));
    }
    FuncDesc(const FuncDesc&) = delete;
    FuncDesc& operator=(const FuncDesc&) = delete;
    ~FuncDesc() {
        if (desc_) info_->ReleaseFuncDesc(desc_);
    }
    const FUNCDESC* operator->() const { return desc_; }
    explicit operator bool() const { return desc_ != nullptr; }

private:
    ITypeInfo* info_;
    FUNCDESC* desc_ = nullptr;
};

class TypeLibrary : public ::testing::Test {
protected:
    // The registration is checked before anything is loaded. LoadRegTypeLib follows the registry,
    // so if the entry named another copy of the library, the tests would run against that copy and
    // say nothing about this build.
    static void SetUpTestSuite() {
        // The version and locale in the key are the ones passed to LoadRegTypeLib below. The
        // locale is 0x409 written as hexadecimal digits without a prefix, so a 64-bit build reads
        // the key ending in \1.0\409\win64.
        const std::wstring entry =
            L"TypeLib\\" + Braced(LIBID_ORVEVENTLOGLib) + L"\\1.0\\409\\" + kSysKindKey;
        const std::optional<std::wstring> registered = ReadString(entry);
        ASSERT_TRUE(registered) << Narrow(entry) << " is missing: is OrvEventLog.dll registered?";
        ASSERT_TRUE(SamePath(BuiltModulePath(), *registered)) << Narrow(*registered);
        ASSERT_EQ(S_OK, LoadRegTypeLib(LIBID_ORVEVENTLOGLib, 1, 0, 0x409, library_.put()));
    }
    // The library is held in a static member, so without this the reference would last until the
    // static objects are destroyed at process exit.
    static void TearDownTestSuite() { library_.reset(); }

    // The type of that name in the library.
    static OrvComPtr<ITypeInfo> Find(const std::wstring& name) {
        // Stays empty when no type has the name. The comparison is exact, including case, and the
        // search ends at the first match.
        OrvComPtr<ITypeInfo> found;
        const UINT count = library_->GetTypeInfoCount();
        for (UINT i = 0; i < count && !found; ++i) {
            OrvBstr typeName;
            if (SUCCEEDED(library_->GetDocumentation(static_cast<INT>(i), typeName.put(), nullptr,
                                                     nullptr, nullptr)) &&
                name == typeName.get()) {
                EXPECT_EQ(S_OK, library_->GetTypeInfo(i, found.put()));
            }
        }
        return found;
    }

    // The type a field or parameter refers to, with aliases seen through.
    static OrvComPtr<ITypeInfo> Referenced(ITypeInfo* info, const TYPEDESC& desc) {
        OrvComPtr<ITypeInfo> target;
        // Only user-defined types carry a reference to follow. A pointer has to be taken apart by
        // the caller, which passes the TYPEDESC it points to.
        if (desc.vt != VT_USERDEFINED) return target;
        // An HREFTYPE has meaning only within the type info that supplied it, so it is resolved
        // through info and, for an alias, through the alias's own type info.
        EXPECT_EQ(S_OK, info->GetRefTypeInfo(desc.hreftype, target.put()));
        while (target) {
            TypeAttr attr(target.get());
            // The walk ends at the first type that is not an alias. An alias of a built-in type
            // has no further type info, so the alias itself is the result.
            if (!attr || attr->typekind != TKIND_ALIAS || attr->tdescAlias.vt != VT_USERDEFINED) break;
            OrvComPtr<ITypeInfo> next;
            EXPECT_EQ(S_OK, target->GetRefTypeInfo(attr->tdescAlias.hreftype, next.put()));
            target = next;
        }
        return target;
    }

    // Static because the framework creates a new fixture object for each test, while the library
    // is loaded once for the whole suite.
    static OrvComPtr<ITypeLib> library_;
};

OrvComPtr<ITypeLib> TypeLibrary::library_;

TEST_F(TypeLibrary, TheLibrary) {
    // Released by hand below. The checks in between are EXPECT, which carry on after a failure; an
    // ASSERT there would return without releasing it.
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(S_OK, library_->GetLibAttr(&attr));
    EXPECT_TRUE(IsEqualGUID(LIBID_ORVEVENTLOGLib, attr->guid));
    EXPECT_EQ(1, attr->wMajorVerNum);
    EXPECT_EQ(0, attr->wMinorVerNum);
    EXPECT_EQ(0x409u, attr->lcid);
    EXPECT_EQ(kSysKind, attr->syskind);
    library_->ReleaseTLibAttr(attr);

    OrvBstr name, help;
    // Index -1 asks for the documentation of the library itself and not of one of its types.
    ASSERT_EQ(S_OK, library_->GetDocumentation(-1, name.put(), help.put(), nullptr, nullptr));
    EXPECT_EQ(std::wstring(L"ORVEVENTLOGLib"), name.get());
    EXPECT_EQ(std::wstring(L"OrvEventLog 1.0 Type Library"), help.get());
}

// The 32-bit layout is fixed: clients built for it long ago rely on it. The
// 64-bit layout is whatever the compiled library gives the same IDL with
// 8-byte pointers; there our declarations are held to the library.
struct Field {
    const wchar_t* name;
    ULONG offset32;     // as the record crosses the interface on 32-bit Windows
    std::size_t cpp;    // offsetof in our declaration
    // Only the kind of type: an enumeration, a nested record and a union all show as
    // VT_USERDEFINED. Which type is meant is checked in
    // FieldsReferToTheRightRecordsAndEnumerations.
    VARTYPE vt;
};

// The fields are listed in the library's order, since they are compared by index. size32 is
// written by hand, while cpp and align come from the compiler.
struct RecordCase {
    const wchar_t* name;
    TYPEKIND kind;
    ULONG size32;
    std::size_t cpp;    // sizeof
    std::size_t align;  // alignof
    std::vector<Field> fields;
};

// The name and the offset come from the same token, so a field that our declaration lacks does not
// compile. The L"" in front turns the stringized name into a wide literal.
#define ORV_FIELD(Record, field, offset, vt) \
    Field { L"" #field, offset, offsetof(Record, field), vt }
// Expands to two initializers, which fill cpp and align of RecordCase.
#define ORV_RECORD(Record) sizeof(Record), alignof(Record)

// The 32-bit offsets follow from the sizes of the fields before them. In OrvRetrievalParams the
// cursor starts at 4 and takes 16 bytes, so noOfElts is at 20, bLast at 24, and the record ends at
// 28.
const RecordCase kRecords[] = {
    {L"OrvInParams", TKIND_RECORD, 28, ORV_RECORD(OrvInParams),
     {ORV_FIELD(OrvInParams, riid, 0, VT_PTR), ORV_FIELD(OrvInParams, pCallback, 4, VT_UNKNOWN),
      ORV_FIELD(OrvInParams, callType, 8, VT_USERDEFINED),
      ORV_FIELD(OrvInParams, timeOut, 12, VT_UI4), ORV_FIELD(OrvInParams, userDef, 16, VT_UI4),
      ORV_FIELD(OrvInParams, reserved, 20, VT_UI4), ORV_FIELD(OrvInParams, cid, 24, VT_UI4)}},
    {L"OrvRetrievalParams", TKIND_RECORD, 28, ORV_RECORD(OrvRetrievalParams),
     {ORV_FIELD(OrvRetrievalParams, mark, 0, VT_UI4),
      ORV_FIELD(OrvRetrievalParams, cursor, 4, VT_USERDEFINED),
      ORV_FIELD(OrvRetrievalParams, noOfElts, 20, VT_I4),
      ORV_FIELD(OrvRetrievalParams, bLast, 24, VT_I4)}},
    {L"OrvRetrievalCursor", TKIND_RECORD, 16, ORV_RECORD(OrvRetrievalCursor),
     {ORV_FIELD(OrvRetrievalCursor, cursor, 0, VT_CARRAY)}},
    {L"OrvElogMsg", TKIND_RECORD, 32, ORV_RECORD(OrvElogMsg),
     {ORV_FIELD(OrvElogMsg, type, 0, VT_USERDEFINED), ORV_FIELD(OrvElogMsg, id, 4, VT_UI4),
      ORV_FIELD(OrvElogMsg, number, 8, VT_UI4), ORV_FIELD(OrvElogMsg, noArgs, 12, VT_UI4),
      ORV_FIELD(OrvElogMsg, eventTime, 16, VT_USERDEFINED),
      ORV_FIELD(OrvElogMsg, sequenceNumber, 24, VT_UI4),
      ORV_FIELD(OrvElogMsg, arguments, 28, VT_PTR)}},
    {L"OrvElogArgument", TKIND_RECORD, 8, ORV_RECORD(OrvElogArgument),
     {ORV_FIELD(OrvElogArgument, msgDef, 0, VT_USERDEFINED),
      ORV_FIELD(OrvElogArgument, theArg, 4, VT_USERDEFINED)}},
    {L"OrvElogArgumentUnion", TKIND_UNION, 4, ORV_RECORD(OrvElogArgumentUnion),
     {ORV_FIELD(OrvElogArgumentUnion, argFloat, 0, VT_R4),
      ORV_FIELD(OrvElogArgumentUnion, argLong, 0, VT_I4),
      ORV_FIELD(OrvElogArgumentUnion, argStr, 0, VT_BSTR)}},
    {L"OrvEventParams", TKIND_RECORD, 24, ORV_RECORD(OrvEventParams),
     {ORV_FIELD(OrvEventParams, riid, 0, VT_PTR), ORV_FIELD(OrvEventParams, pSink, 4, VT_UNKNOWN),
      ORV_FIELD(OrvEventParams, subscriptionType, 8, VT_UI4),
      ORV_FIELD(OrvEventParams, pollTime, 12, VT_UI4),
      ORV_FIELD(OrvEventParams, userDef, 16, VT_UI4),
      ORV_FIELD(OrvEventParams, containData, 20, VT_USERDEFINED)}},
};

// Kept out of kRecords because that table is looked up by name with Find, while this record is
// reached through the eventTime field that refers to it.
const RecordCase kFileTime = {L"_FILETIME", TKIND_RECORD, 8, ORV_RECORD(FILETIME),
                              {ORV_FIELD(FILETIME, dwLowDateTime, 0, VT_UI4),
                               ORV_FIELD(FILETIME, dwHighDateTime, 4, VT_UI4)}};

// An ASSERT that fails in here leaves only this function, so the caller goes on to its next
// record. The trace adds the record and field names to each failure.
void ExpectRecord(ITypeInfo* info, const RecordCase& record) {
    SCOPED_TRACE(Narrow(record.name));
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(std::wstring(record.name), NameOf(info));
    TypeAttr attr(info);
    ASSERT_TRUE(attr);
    EXPECT_EQ(record.kind, attr->typekind);
    // Checked in both builds: the compiler's layout must equal the library's. The 32-bit build
    // also holds the library to the hand-written numbers, so there a change made to both sides
    // alike is still noticed.
    EXPECT_EQ(attr->cbSizeInstance, record.cpp) << "our declaration";
    EXPECT_EQ(attr->cbAlignment, record.align) << "our declaration";
#if !defined(_WIN64)
    EXPECT_EQ(record.size32, attr->cbSizeInstance);
    EXPECT_EQ(4, attr->cbAlignment);
#endif
    // The loop runs to cVars and indexes record.fields with it, so a difference in the counts has
    // to end the function here.
    ASSERT_EQ(record.fields.size(), attr->cVars);
    for (UINT i = 0; i < attr->cVars; ++i) {
        const Field& field = record.fields[i];
        SCOPED_TRACE(Narrow(field.name));
        VarDesc var(info, i);
        ASSERT_TRUE(var);
        EXPECT_EQ(std::wstring(field.name), NameOf(info, var->memid));
        // oInst shares a union with the pointer to a constant's value and is an offset only for a
        // per-instance variable.
        EXPECT_EQ(VAR_PERINSTANCE, var->varkind);
        EXPECT_EQ(var->oInst, field.cpp) << "our declaration";
#if !defined(_WIN64)
        EXPECT_EQ(field.offset32, var->oInst);
#endif
        EXPECT_EQ(field.vt, var->elemdescVar.tdesc.vt);
    }
}

TEST_F(TypeLibrary, RecordSizesAndFieldOffsets) {
    for (const RecordCase& record : kRecords) {
        // A record missing from the library arrives in ExpectRecord as a null pointer and fails
        // there, under its own name.
        OrvComPtr<ITypeInfo> info = Find(record.name);
        ExpectRecord(info.get(), record);
    }
}

TEST_F(TypeLibrary, FieldsReferToTheRightRecordsAndEnumerations) {
    // field is the position in the record, counted from 0 as in kRecords: 4 in OrvElogMsg is
    // eventTime.
    const struct {
        const wchar_t* record;
        UINT field;
        const wchar_t* type;
    } references[] = {
        {L"OrvInParams", 2, L"OrvCallType"},
        {L"OrvRetrievalParams", 1, L"OrvRetrievalCursor"},
        {L"OrvElogMsg", 0, L"OrvElogType"},
        {L"OrvElogMsg", 4, L"_FILETIME"},
        {L"OrvElogArgument", 0, L"OrvElogParamType"},
        {L"OrvElogArgument", 1, L"OrvElogArgumentUnion"},
        {L"OrvEventParams", 5, L"OrvContainData"},
    };
    for (const auto& r : references) {
        SCOPED_TRACE(Narrow(std::wstring(r.record) + L" -> " + r.type));
        OrvComPtr<ITypeInfo> record = Find(r.record);
        ASSERT_TRUE(record);
        VarDesc var(record.get(), r.field);
        ASSERT_TRUE(var);
        OrvComPtr<ITypeInfo> target = Referenced(record.get(), var->elemdescVar.tdesc);
        ASSERT_TRUE(target);
        EXPECT_EQ(std::wstring(r.type), NameOf(target.get()));
        if (std::wstring(r.type) == L"_FILETIME") ExpectRecord(target.get(), kFileTime);
    }
    // The argument array of a message points to arguments.
    OrvComPtr<ITypeInfo> message = Find(L"OrvElogMsg");
    ASSERT_TRUE(message);
    // Index 6 is the arguments field, the last of the seven in OrvElogMsg.
    VarDesc arguments(message.get(), 6);
    ASSERT_TRUE(arguments);
    ASSERT_EQ(VT_PTR, arguments->elemdescVar.tdesc.vt);
    // The field's own type is just VT_PTR; lptdesc describes what it points to, and that is what
    // can be resolved.
    OrvComPtr<ITypeInfo> pointee = Referenced(message.get(), *arguments->elemdescVar.tdesc.lptdesc);
    ASSERT_TRUE(pointee);
    EXPECT_EQ(std::wstring(L"OrvElogArgument"), NameOf(pointee.get()));
    // The cursor is four unsigned 32-bit values.
    OrvComPtr<ITypeInfo> cursor = Find(L"OrvRetrievalCursor");
    ASSERT_TRUE(cursor);
    VarDesc array(cursor.get(), 0);
    ASSERT_TRUE(array);
    ASSERT_EQ(VT_CARRAY, array->elemdescVar.tdesc.vt);
    const ARRAYDESC* dims = array->elemdescVar.tdesc.lpadesc;
    EXPECT_EQ(VT_UI4, dims->tdescElem.vt);
    // Must hold before rgbounds[0] is read. Four elements of 4 bytes make the 16 bytes given for
    // this record in kRecords.
    ASSERT_EQ(1, dims->cDims);
    EXPECT_EQ(4u, dims->rgbounds[0].cElements);
}

// params counts the declared parameters, without the object pointer and the HRESULT.
struct Method {
    const wchar_t* name;
    std::ptrdiff_t offset;  // in our declaration's vtable
    SHORT params;
};

struct InterfaceCase {
    const wchar_t* name;
    const IID* iid;
    const wchar_t* help;
    std::vector<Method> methods;
};

// VtableOffset contains an EXPECT, so tables made with this macro belong inside a running test and
// not at namespace scope like kRecords.
#define ORV_METHOD(Interface, method, params) \
    Method { L"" #method, VtableOffset(&Interface::method), params }

TEST_F(TypeLibrary, InterfacesMethodOrderAndVtableOffsets) {
    const InterfaceCase interfaces[] = {
        {L"IOrvEventLog", &IID_IOrvEventLog, L"IOrvEventLog Interface",
         {ORV_METHOD(IOrvEventLog, Init, 1), ORV_METHOD(IOrvEventLog, GetEnumEvents, 3),
          ORV_METHOD(IOrvEventLog, UnpackEnumEvents, 3),
          ORV_METHOD(IOrvEventLog, GetNumberOfEvents, 2),
          ORV_METHOD(IOrvEventLog, UnpackNumberOfEvents, 2), ORV_METHOD(IOrvEventLog, ClearLog, 1),
          ORV_METHOD(IOrvEventLog, UnpackSequenceNumber, 2),
          ORV_METHOD(IOrvEventLog, ClearAllLogs, 1), ORV_METHOD(IOrvEventLog, GetLogBufferSize, 2),
          ORV_METHOD(IOrvEventLog, GetEnumEvents2, 4)}},
        {L"IOrvSubscribe", &IID_IOrvSubscribe, L"IOrvSubscribe Interface",
         {ORV_METHOD(IOrvSubscribe, Subscribe, 3), ORV_METHOD(IOrvSubscribe, Unsubscribe, 2)}},
        {L"IOrvHelperBase", &IID_IOrvHelperBase, L"IOrvHelperBase Interface",
         {ORV_METHOD(IOrvHelperBase, GetLastErrorInfo, 1),
          ORV_METHOD(IOrvHelperBase, SetLastErrorInfo, 1)}},
        {L"IEnumEvents", &IID_IEnumEvents, L"",
         {ORV_METHOD(IEnumEvents, RemNext, 3), ORV_METHOD(IEnumEvents, Skip, 1),
          ORV_METHOD(IEnumEvents, Reset, 0), ORV_METHOD(IEnumEvents, Clone, 1),
          ORV_METHOD(IEnumEvents, Sort, 1), ORV_METHOD(IEnumEvents, Filter, 1),
          ORV_METHOD(IEnumEvents, UnFilter, 0)}},
    };
    for (const InterfaceCase& expected : interfaces) {
        SCOPED_TRACE(Narrow(expected.name));
        OrvComPtr<ITypeInfo> info = Find(expected.name);
        ASSERT_TRUE(info);
        EXPECT_EQ(std::wstring(expected.help), HelpStringOf(info.get()));
        TypeAttr attr(info.get());
        ASSERT_TRUE(attr);
        EXPECT_EQ(TKIND_INTERFACE, attr->typekind);
        EXPECT_TRUE(IsEqualGUID(*expected.iid, attr->guid));
        // Neither dual nor dispatchable: these are plain vtable interfaces without IDispatch
        // methods between IUnknown's and their own.
        EXPECT_EQ(0, attr->wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE));
        // Straight from IUnknown, whose three methods come first.
        ASSERT_EQ(1, attr->cImplTypes);
        HREFTYPE base = 0;
        ASSERT_EQ(S_OK, info->GetRefTypeOfImplType(0, &base));
        OrvComPtr<ITypeInfo> baseInfo;
        ASSERT_EQ(S_OK, info->GetRefTypeInfo(base, baseInfo.put()));
        EXPECT_EQ(std::wstring(L"IUnknown"), NameOf(baseInfo.get()));
        // The size of the whole vtable, inherited slots included. IOrvSubscribe has 3 + 2 slots,
        // which is 40 bytes in a 64-bit build and 20 in a 32-bit one.
        EXPECT_EQ(static_cast<WORD>(3 * sizeof(void*) + expected.methods.size() * sizeof(void*)),
                  attr->cbSizeVft);

        ASSERT_EQ(expected.methods.size(), attr->cFuncs);
        for (UINT i = 0; i < attr->cFuncs; ++i) {
            const Method& method = expected.methods[i];
            SCOPED_TRACE(Narrow(method.name));
            FuncDesc func(info.get(), i);
            ASSERT_TRUE(func);
            EXPECT_EQ(std::wstring(method.name), NameOf(info.get(), func->memid));
            // Places each method by its position in the list: the first is in slot 3, at 24 with
            // 8-byte pointers and at 12 with 4-byte ones. The next check compares the compiler's
            // offset with the same oVft, so a method moved in either the header or the library
            // shows up.
            EXPECT_EQ(static_cast<SHORT>((3 + i) * sizeof(void*)), func->oVft);
            EXPECT_EQ(method.offset, func->oVft) << "our declaration";
            EXPECT_EQ(method.params, func->cParams);
            EXPECT_EQ(FUNC_PUREVIRTUAL, func->funckind);
            EXPECT_EQ(INVOKE_FUNC, func->invkind);
            EXPECT_EQ(CC_STDCALL, func->callconv);
            EXPECT_EQ(VT_HRESULT, func->elemdescFunc.tdesc.vt);
        }
    }
}

struct EnumCase {
    const wchar_t* name;
    std::vector<std::pair<const wchar_t*, LONG>> members;
};

// The value is the enumerator's from the header, so the test compares header and library without
// stating any numbers itself.
#define ORV_MEMBER(member) \
    std::pair<const wchar_t*, LONG> { L"" #member, member }

TEST_F(TypeLibrary, EnumerationsHaveOurValues) {
    const EnumCase enums[] = {
        {L"OrvCallType", {ORV_MEMBER(Async), ORV_MEMBER(Sync)}},
        {L"OrvElogType",
         {ORV_MEMBER(ElogTypeAll), ORV_MEMBER(ElogStateChange), ORV_MEMBER(ElogWarning),
          ORV_MEMBER(ElogError), ORV_MEMBER(ElogNoType)}},
        {L"OrvElogParamType",
         {ORV_MEMBER(ElogFloat), ORV_MEMBER(ElogLong), ORV_MEMBER(ElogStr),
          ORV_MEMBER(ElogNoParamType)}},
        {L"OrvEventLogRetrievalMode",
         {ORV_MEMBER(EventLogRetrievalMode_FIFO), ORV_MEMBER(EventLogRetrievalMode_LIFO)}},
        {L"OrvContainData", {ORV_MEMBER(data), ORV_MEMBER(NoData), ORV_MEMBER(BinaryData)}},
        {L"OrvEventLogSubscriptions", {ORV_MEMBER(NewEventAllLogs)}},
    };
    for (const EnumCase& expected : enums) {
        SCOPED_TRACE(Narrow(expected.name));
        OrvComPtr<ITypeInfo> info = Find(expected.name);
        ASSERT_TRUE(info);
        TypeAttr attr(info.get());
        ASSERT_TRUE(attr);
        EXPECT_EQ(TKIND_ENUM, attr->typekind);
        ASSERT_EQ(expected.members.size(), attr->cVars);
        for (UINT i = 0; i < attr->cVars; ++i) {
            VarDesc var(info.get(), i);
            ASSERT_TRUE(var);
            EXPECT_EQ(std::wstring(expected.members[i].first), NameOf(info.get(), var->memid));
            // Ends the test on failure because lpvarValue, read next, is a valid pointer only for
            // a constant.
            ASSERT_EQ(VAR_CONST, var->varkind);
            EXPECT_EQ(VT_I4, V_VT(var->lpvarValue));
            EXPECT_EQ(expected.members[i].second, V_I4(var->lpvarValue));
        }
    }
}

TEST_F(TypeLibrary, TheCreatableClassAndItsDefaultInterface) {
    OrvComPtr<ITypeInfo> info = Find(L"OrvEventLog");
    ASSERT_TRUE(info);
    EXPECT_EQ(std::wstring(L"OrvEventLog Class"), HelpStringOf(info.get()));
    TypeAttr attr(info.get());
    ASSERT_TRUE(attr);
    EXPECT_EQ(TKIND_COCLASS, attr->typekind);
    EXPECT_TRUE(IsEqualGUID(CLSID_OrvEventLog, attr->guid));
    EXPECT_NE(0, attr->wTypeFlags & TYPEFLAG_FCANCREATE);

    // The order matters, as entry i is compared with the class's implemented interface i. Only the
    // first is the default one.
    const struct {
        const wchar_t* name;
        INT flags;
    } implemented[] = {
        {L"IOrvEventLog", IMPLTYPEFLAG_FDEFAULT},
        {L"IOrvSubscribe", 0},
        {L"IOrvHelperBase", 0},
    };
    // The loop below and the table both have exactly three entries, so the count is settled first.
    ASSERT_EQ(3, attr->cImplTypes);
    for (UINT i = 0; i < 3; ++i) {
        SCOPED_TRACE(Narrow(implemented[i].name));
        HREFTYPE ref = 0;
        ASSERT_EQ(S_OK, info->GetRefTypeOfImplType(i, &ref));
        OrvComPtr<ITypeInfo> implementedInfo;
        ASSERT_EQ(S_OK, info->GetRefTypeInfo(ref, implementedInfo.put()));
        EXPECT_EQ(std::wstring(implemented[i].name), NameOf(implementedInfo.get()));
        // Starts at a value that no entry expects, so flags that were never written could not pass
        // for the expected 0.
        INT flags = -1;
        ASSERT_EQ(S_OK, info->GetImplTypeFlags(i, &flags));
        // Compared as a whole and not bit by bit, so an additional flag on an interface fails too.
        EXPECT_EQ(implemented[i].flags, flags);
    }
}

TEST_F(TypeLibrary, OnlyOurTypesAreInIt) {
    // The enumerator's in-process interface and the connection component's
    // types are not part of the public contract.
    for (const wchar_t* name : {L"IOrvEnumInternal", L"IOrvBase", L"OrvOutParams", L"IOrvHelper"}) {
        // Find returns an empty pointer for an unknown name, and here that is the result wanted.
        EXPECT_FALSE(Find(name)) << Narrow(name);
    }
}

}  // namespace
