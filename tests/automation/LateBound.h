// The test's late-bound client: it reaches the automation objects only
// through IDispatch, by GetIDsOfNames and Invoke with DISPPARAMS, as VBA,
// PowerShell and C# dynamic do.
#pragma once

#include "OrvHolders.h"
#include "platform/OrvPlatform.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace autotest {

// One argument, converted to a VARIANT.
class Arg {
public:
    Arg(int value);
    Arg(const wchar_t* text);
    Arg(IDispatch* object);
    // A VARIANT as it is; the caller keeps ownership.
    static Arg Raw(const VARIANT& value);
    Arg(const Arg& other);
    ~Arg();
    const VARIANT& Value() const { return value_; }

private:
    Arg() { VariantInit(&value_); }
    VARIANT value_;
};

// What one Invoke gave: its HRESULT, the result and the exception's fields.
struct Outcome {
    Outcome() { VariantInit(&value); }
    Outcome(const Outcome&) = delete;
    Outcome& operator=(const Outcome&) = delete;
    Outcome(Outcome&& other) noexcept;
    ~Outcome() { VariantClear(&value); }

    HRESULT hr = E_UNEXPECTED;
    VARIANT value;
    SCODE scode = 0;
    std::wstring source;
    std::wstring description;
    UINT argErr = ~0u;

    LONG Long() const;
    double Double() const;
    std::wstring Text() const;
    bool Bool() const;
    OrvComPtr<IDispatch> Object() const;
};

// The DISPID of name; fails the test when there is none.
DISPID IdOf(IDispatch* object, const wchar_t* name);

// Invoke with the arguments in the order a script writes them.
Outcome InvokeId(IDispatch* object, DISPID id, WORD flags, std::initializer_list<Arg> args = {});
Outcome Call(IDispatch* object, const wchar_t* name, std::initializer_list<Arg> args = {});
Outcome Get(IDispatch* object, const wchar_t* name, std::initializer_list<Arg> args = {});
Outcome Put(IDispatch* object, const wchar_t* name, Arg value);

// The items of a collection walked through its DISPID_NEWENUM enumerator.
std::vector<OrvComPtr<IDispatch>> Enumerate(IDispatch* collection);

// The cells of a 2-D VARIANT array, as [row][column] from its lower bounds.
struct Table {
    LONG rowLower = 0, rowUpper = -1, columnLower = 0, columnUpper = -1;
    SAFEARRAY* array = nullptr;  // not owned
};
Table TableOf(const VARIANT& value);

}  // namespace autotest
