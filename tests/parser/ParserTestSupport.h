// What the parser tests share: an accessor to parse with, one record parsed
// into plain values (and freed as a holder of a record must free it), and
// the expected values written the way the tables read best.
#pragma once

#include "tests/support/COrvEventLogProbe.h"
#include "tests/support/EventRecords.h"
#include "tests/support/OrvTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace parsertest {

inline std::wstring Repeat(wchar_t c, std::size_t n) { return std::wstring(n, c); }

inline ULONG BitsOf(float f) {
    ULONG bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// One parsed record.
struct Parsed {
    HRESULT hr = E_UNEXPECTED;
    ULONG noArgs = 0;
    bool hasArgumentBlock = false;
    orvtest::RecordValue value{};
    DWORD timeLow = 0, timeHigh = 0;
};

// One expected argument; a float is compared bit for bit.
struct Arg {
    OrvElogParamType kind;
    ULONG floatBits = 0;
    LONG integer = 0;
    const wchar_t* text = nullptr;  // null: a null BSTR
};
inline Arg F(float f) { return {ElogFloat, BitsOf(f), 0, nullptr}; }
inline Arg FBits(ULONG bits) { return {ElogFloat, bits, 0, nullptr}; }
inline Arg L(LONG n) { return {ElogLong, 0, n, nullptr}; }
inline Arg S(const wchar_t* text) { return {ElogStr, 0, 0, text}; }
inline Arg NullS() { return {ElogStr, 0, 0, nullptr}; }

// The fields of a record other than its arguments.
struct Fields {
    OrvElogType type;
    ULONG id, number, sequenceNumber;
    unsigned long long time;
};
constexpr Fields kDefaults = {ElogNoType, 0xFFFFFFFFu, 0, 1, 0};

inline ::testing::AssertionResult HasFields(const Parsed& p, const Fields& f) {
    const orvtest::RecordValue& v = p.value;
    if (v.type == f.type && v.id == f.id && v.number == f.number &&
        v.sequenceNumber == f.sequenceNumber && v.time == f.time) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "record {type " << v.type << ", id " << v.id << ", number " << v.number
           << ", sequenceNumber " << v.sequenceNumber << ", time " << v.time << "}, expected {type "
           << f.type << ", id " << f.id << ", number " << f.number << ", sequenceNumber "
           << f.sequenceNumber << ", time " << f.time << "}";
}

inline ::testing::AssertionResult HasArguments(const Parsed& p, const std::vector<Arg>& args) {
    if (!p.hasArgumentBlock) return ::testing::AssertionFailure() << "no argument block";
    if (p.noArgs != args.size()) {
        return ::testing::AssertionFailure() << "noArgs " << p.noArgs << ", expected " << args.size();
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const orvtest::ArgumentValue& got = p.value.arguments[i];
        const Arg& want = args[i];
        auto fail = [&]() { return ::testing::AssertionFailure() << "argument " << i << ": "; };
        if (got.kind != want.kind) return fail() << "kind " << got.kind << ", expected " << want.kind;
        if (want.kind == ElogFloat && BitsOf(got.real) != want.floatBits) {
            return fail() << "float bits " << std::hex << BitsOf(got.real) << ", expected "
                          << want.floatBits;
        }
        if (want.kind == ElogLong && got.integer != want.integer) {
            return fail() << "long " << got.integer << ", expected " << want.integer;
        }
        if (want.kind == ElogStr) {
            if (!want.text != got.nullText) {
                return fail() << (got.nullText ? "null string" : "string where null expected");
            }
            if (want.text && got.text != want.text) {
                return fail() << "string \"" << orvtest::Narrow(got.text) << "\", expected \""
                              << orvtest::Narrow(want.text) << "\"";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult HasNoArgumentBlock(const Parsed& p) {
    if (p.hasArgumentBlock || p.noArgs != 0) {
        return ::testing::AssertionFailure() << "noArgs " << p.noArgs << ", block "
                                             << (p.hasArgumentBlock ? "present" : "absent");
    }
    return ::testing::AssertionSuccess();
}

// An accessor, and the parser operations reached through it.
class ParserTest : public ::testing::Test {
protected:
    COrvEventLogProbe* parser() const { return static_cast<COrvEventLogProbe*>(accessor.get()); }

    // Parses text into a record seeded with a pattern, so that a field the
    // parser forgot to set cannot pass for a default.
    Parsed Parse(const wchar_t* text) const {
        OrvElogMsg msg;
        std::memset(&msg, 0xA5, sizeof msg);
        Parsed p;
        p.hr = parser()->ParseElogMsg(&msg, text);
        p.noArgs = msg.noArgs;
        p.hasArgumentBlock = msg.arguments != nullptr;
        p.timeLow = msg.eventTime.dwLowDateTime;
        p.timeHigh = msg.eventTime.dwHighDateTime;
        p.value = orvtest::ValueOf(msg);
        orvtest::FreeRecordCopy(msg);
        return p;
    }
    Parsed Parse(const std::wstring& text) const { return Parse(text.c_str()); }

    OrvComPtr<IOrvEventLog> accessor = orvtest::NewAccessor();
};

}  // namespace parsertest
