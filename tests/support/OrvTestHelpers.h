// Small helpers shared by the behaviour tests.
#pragma once

#include "eventlog/COrvEventLog.h"
#include "framework/CComObject.h"
#include "OrvHolders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvtest {

// Joins the multithreaded apartment for the life of a thread.
class ComThread {
public:
    ComThread() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    ~ComThread() { CoUninitialize(); }
};

// A new accessor, unbound, with the one reference the caller holds.
OrvComPtr<IOrvEventLog> NewAccessor();

// The accessor's error text; nullopt when it is null.
std::optional<std::wstring> ErrorTextOf(IUnknown* accessor);

// Whether text is message followed by location suffixes of the accessor's
// implementation file, one per entry of colons: true for ":file[line]; ",
// false for "file[line]; ". On success lines receives the line numbers.
::testing::AssertionResult IsLocatedError(const std::optional<std::wstring>& text,
                                          const std::wstring& message,
                                          const std::vector<bool>& colons,
                                          std::vector<int>* lines = nullptr);

// A VT_BSTR VARIANT holding text.
class BstrVariant {
public:
    explicit BstrVariant(const std::wstring& text) {
        VariantInit(&v_);
        v_.vt = VT_BSTR;
        v_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    BstrVariant(const BstrVariant&) = delete;
    BstrVariant& operator=(const BstrVariant&) = delete;
    ~BstrVariant() { VariantClear(&v_); }
    VARIANT* get() { return &v_; }

private:
    VARIANT v_;
};

inline std::wstring ToWide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::string Narrow(const std::wstring& s);

}  // namespace orvtest
