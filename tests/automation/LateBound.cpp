/*
 * Turns typed arguments into VARIANTs, sends them through IDispatch by name or DISPID, and gives
 * back what came of it as an Outcome. Call, Get and Put look the name up with IdOf and meet in
 * InvokeId, which builds the DISPPARAMS; Enumerate starts from InvokeId too and then walks the
 * enumerator it gets. Arg and Outcome each own their VARIANT and clear it when they go, so a
 * pointer or array read from one needs its own reference or must not outlive it. Mismatches are
 * recorded as non-fatal test failures, and the helpers then return a fallback value.
 */
#include "LateBound.h"

#include <gtest/gtest.h>

#include <cstring>

namespace autotest {

Arg::Arg(int value) : Arg() {
    V_VT(&value_) = VT_I4;
    V_I4(&value_) = value;
}

Arg::Arg(const wchar_t* text) : Arg() {
    V_VT(&value_) = VT_BSTR;
    V_BSTR(&value_) = SysAllocString(text);
}

Arg::Arg(IDispatch* object) : Arg() {
    V_VT(&value_) = VT_DISPATCH;
    V_DISPATCH(&value_) = object;
    // The destructor's VariantClear releases the object, so the VARIANT must hold a reference of
    // its own beside the caller's.
    if (object) object->AddRef();
}

Arg Arg::Raw(const VARIANT& value) {
    Arg arg;
    VariantCopy(&arg.value_, const_cast<VARIANT*>(&value));
    return arg;
}

// VariantCopy clears its target first, so the delegated constructor has to initialise value_
// before it. The copy has its own string or reference, which lets both Args be cleared.
Arg::Arg(const Arg& other) : Arg() { VariantCopy(&value_, const_cast<VARIANT*>(&other.value_)); }

Arg::~Arg() { VariantClear(&value_); }

Outcome::Outcome(Outcome&& other) noexcept
    : hr(other.hr),
      scode(other.scode),
      source(std::move(other.source)),
      description(std::move(other.description)),
      argErr(other.argErr) {
    // The bytes move over with whatever they own; resetting the source to VT_EMPTY keeps its
    // destructor from freeing the same string or object again.
    std::memcpy(&value, &other.value, sizeof value);
    VariantInit(&other.value);
}

// Coerces, unlike the other readers: a VT_I2 of 7 also gives 7. The copy needs no VariantClear, as
// a VT_I4 owns nothing.
LONG Outcome::Long() const {
    VARIANT copy;
    VariantInit(&copy);
    if (FAILED(VariantChangeType(&copy, const_cast<VARIANT*>(&value), 0, VT_I4))) {
        ADD_FAILURE() << "not a number: VARTYPE " << V_VT(&value);
        return -1;
    }
    return V_I4(&copy);
}

double Outcome::Double() const {
    EXPECT_EQ(VT_R8, V_VT(&value));
    return V_VT(&value) == VT_R8 ? V_R8(&value) : -1.0;
}

std::wstring Outcome::Text() const {
    if (V_VT(&value) != VT_BSTR) {
        ADD_FAILURE() << "not a string: VARTYPE " << V_VT(&value);
        return {};
    }
    // The length comes from the BSTR's prefix, so embedded null characters are kept.
    return std::wstring(V_BSTR(&value), SysStringLen(V_BSTR(&value)));
}

bool Outcome::Bool() const {
    EXPECT_EQ(VT_BOOL, V_VT(&value));
    // VARIANT_TRUE is -1, so a VT_BOOL holding 1 reads as false here.
    return V_VT(&value) == VT_BOOL && V_BOOL(&value) == VARIANT_TRUE;
}

OrvComPtr<IDispatch> Outcome::Object() const {
    if (V_VT(&value) != VT_DISPATCH || !V_DISPATCH(&value)) {
        ADD_FAILURE() << "not an object: VARTYPE " << V_VT(&value) << ", hr 0x" << std::hex
                      << hr;
        return {};
    }
    return OrvComPtr<IDispatch>(V_DISPATCH(&value));
}

DISPID IdOf(IDispatch* object, const wchar_t* name) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    EXPECT_EQ(S_OK, object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))
        << "no member named " << testing::PrintToString(std::wstring(name));
    return id;
}

Outcome InvokeId(IDispatch* object, DISPID id, WORD flags, std::initializer_list<Arg> args) {
    // DISPPARAMS holds the arguments last first.
    std::vector<VARIANT> reversed(args.size());
    // For {1, 2, 3} the index runs 2, 1, 0, leaving 3, 2, 1 in the array. The copies are bitwise
    // and only borrow from args, so they are not cleared.
    std::size_t i = args.size();
    for (const Arg& arg : args) std::memcpy(&reversed[--i], &arg.Value(), sizeof(VARIANT));
    // A property put must pass its new value as an argument named DISPID_PROPERTYPUT. It also gets
    // no result pointer, so outcome.value stays VT_EMPTY.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(),
                         flags == DISPATCH_PROPERTYPUT ? &named : nullptr,
                         static_cast<UINT>(reversed.size()),
                         flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    Outcome outcome;
    EXCEPINFO excepInfo = {};
    outcome.hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                flags == DISPATCH_PROPERTYPUT ? nullptr : &outcome.value,
                                &excepInfo, &outcome.argErr);
    outcome.scode = excepInfo.scode;
    // The caller of Invoke owns these strings, so they are copied and then freed; SysFreeString
    // accepts null.
    if (excepInfo.bstrSource) outcome.source = excepInfo.bstrSource;
    if (excepInfo.bstrDescription) outcome.description = excepInfo.bstrDescription;
    SysFreeString(excepInfo.bstrSource);
    SysFreeString(excepInfo.bstrDescription);
    SysFreeString(excepInfo.bstrHelpFile);
    return outcome;
}

Outcome Call(IDispatch* object, const wchar_t* name, std::initializer_list<Arg> args) {
    return InvokeId(object, IdOf(object, name), DISPATCH_METHOD, args);
}

Outcome Get(IDispatch* object, const wchar_t* name, std::initializer_list<Arg> args) {
    return InvokeId(object, IdOf(object, name), DISPATCH_PROPERTYGET, args);
}

Outcome Put(IDispatch* object, const wchar_t* name, Arg value) {
    return InvokeId(object, IdOf(object, name), DISPATCH_PROPERTYPUT, {value});
}

std::vector<OrvComPtr<IDispatch>> Enumerate(IDispatch* collection) {
    std::vector<OrvComPtr<IDispatch>> items;
    Outcome enumerator =
        InvokeId(collection, DISPID_NEWENUM, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    EXPECT_EQ(S_OK, enumerator.hr);
    if (V_VT(&enumerator.value) != VT_UNKNOWN && V_VT(&enumerator.value) != VT_DISPATCH) {
        ADD_FAILURE() << "_NewEnum gave VARTYPE " << V_VT(&enumerator.value);
        return items;
    }
    OrvComPtr<IEnumVARIANT> walk;
    EXPECT_EQ(S_OK, V_UNKNOWN(&enumerator.value)
                        ->QueryInterface(IID_IEnumVARIANT, walk.put_void()));
    if (!walk) return items;
    for (;;) {
        VARIANT item;
        VariantInit(&item);
        ULONG fetched = 0;
        const HRESULT hr = walk->Next(1, &item, &fetched);
        if (hr != S_OK) {
            EXPECT_EQ(S_FALSE, hr);
            EXPECT_EQ(0u, fetched);
            break;
        }
        EXPECT_EQ(1u, fetched);
        EXPECT_EQ(VT_DISPATCH, V_VT(&item));
        // The stored pointer takes its own reference, because VariantClear releases the item's
        // next.
        if (V_VT(&item) == VT_DISPATCH) items.emplace_back(V_DISPATCH(&item));
        VariantClear(&item);
    }
    return items;
}

// Borrows the array, so value must outlive the Table. On a mismatch the default bounds 0 to -1
// describe no rows and no columns.
Table TableOf(const VARIANT& value) {
    Table table;
    if (V_VT(&value) != (VT_ARRAY | VT_VARIANT) || SafeArrayGetDim(V_ARRAY(&value)) != 2) {
        ADD_FAILURE() << "not a 2-D array of VARIANT: VARTYPE " << V_VT(&value);
        return table;
    }
    table.array = V_ARRAY(&value);
    SafeArrayGetLBound(table.array, 1, &table.rowLower);
    SafeArrayGetUBound(table.array, 1, &table.rowUpper);
    SafeArrayGetLBound(table.array, 2, &table.columnLower);
    SafeArrayGetUBound(table.array, 2, &table.columnUpper);
    return table;
}

}  // namespace autotest
