/*
 * Converts the fields of an event record into automation values. Both time functions start from
 * the FILETIME as one 64-bit count of 100-nanosecond units since 1601.
 */
#include "automation/OrvAutoEventValues.h"

#include <charconv>
#include <cwchar>
#include <system_error>

namespace {

constexpr unsigned long long kUnitsPerSecond = 10000000ull;
// 86,400 seconds of 10,000,000 units each.
constexpr double kUnitsPerDay = 864000000000.0;
// Days from 1601-01-01, where FILETIME counts from, to 1899-12-30, where
// DATE does.
constexpr double kDaysFrom1601To1899 = 109205.0;

unsigned long long UnitsOf(const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The double that the shortest decimal text of value stands for.
double ShortestDecimal(float value) {
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    double shortest = value;
    // If the text could not be written, shortest keeps the plainly widened float.
    if (written.ec == std::errc()) std::from_chars(text, written.ptr, shortest);
    return shortest;
}

}  // namespace

DATE OrvAutoDateOf(const FILETIME& time) {
    // A time 109206.5 days after the start of 1601 gives 1.5, which is noon on 1899-12-31.
    return static_cast<double>(UnitsOf(time)) / kUnitsPerDay - kDaysFrom1601To1899;
}

std::wstring OrvAutoIsoTimeOf(const FILETIME& time) {
    SYSTEMTIME civil = {};
    // A time that Windows cannot convert yields an empty string.
    if (!FileTimeToSystemTime(&time, &civil)) return std::wstring();
    wchar_t text[40] = {};
    std::swprintf(text, 40, L"%04u-%02u-%02uT%02u:%02u:%02u", civil.wYear, civil.wMonth,
                  civil.wDay, civil.wHour, civil.wMinute, civil.wSecond);
    std::wstring iso(text);
    // SYSTEMTIME stops at milliseconds, so the fraction is taken from the raw count. 2,500,000
    // units are written as .2500000 and trimmed to .25; the padding to seven digits keeps 500
    // units at .00005.
    unsigned long fraction = static_cast<unsigned long>(UnitsOf(time) % kUnitsPerSecond);
    if (fraction != 0) {
        std::swprintf(text, 40, L".%07lu", fraction);
        std::wstring digits(text);
        // The fraction is not 0 here, so a digit other than 0 is found and the point is never left
        // bare.
        digits.erase(digits.find_last_not_of(L'0') + 1);
        iso += digits;
    }
    return iso + L"Z";
}

const wchar_t* OrvAutoTypeNameOf(OrvElogType type) {
    switch (type) {
        case ElogError: return L"error";
        case ElogWarning: return L"warning";
        case ElogStateChange: return L"state";
        default: return L"none";
    }
}

HRESULT OrvAutoArgumentValue(const OrvElogArgument& argument, VARIANT* value) {
    switch (argument.msgDef) {
        case ElogFloat:
            V_VT(value) = VT_R8;
            V_R8(value) = ShortestDecimal(argument.theArg.argFloat);
            return S_OK;
        case ElogLong:
            V_VT(value) = VT_I4;
            V_I4(value) = argument.theArg.argLong;
            return S_OK;
        case ElogStr: {
            const BSTR text = argument.theArg.argStr;
            // The length comes from the BSTR, so embedded null characters survive. A null string,
            // which is how a BSTR may express an empty one, becomes an empty copy.
            BSTR copy = SysAllocStringLen(text, text ? SysStringLen(text) : 0);
            if (!copy) return E_OUTOFMEMORY;
            V_VT(value) = VT_BSTR;
            V_BSTR(value) = copy;
            return S_OK;
        }
        default:
            V_VT(value) = VT_EMPTY;
            return S_OK;
    }
}
