// One controller event and its record text: the keys "-Type", "-SQN",
// "-Domain", "-Number", "-TimeStamp", "-paramType" and "-params", in the form
// and within the limits that a client's record reader accepts. An event that
// could not be written so is refused when it is posted, never cut.
#pragma once

#include "OrvEventLog.h"

#include <string>
#include <vector>

namespace orvsim {

// What a record reader holds in its fixed-size buffers.
constexpr std::size_t kMaxArguments = 5;
constexpr std::size_t kMaxArgumentChars = 254;   // one argument value
constexpr std::size_t kMaxParamListChars = 255;  // the "-params" list, quotes included
constexpr std::size_t kMaxRecordChars = 2999;    // one record text
// "-Domain" and "-Number" are read as signed 32-bit numbers, and a plain
// value cannot carry a minus sign: larger values would come back clamped.
constexpr ULONG kMaxSignedField = 2147483647u;

struct Argument {
    OrvElogParamType kind = ElogLong;  // ElogFloat, ElogLong or ElogStr
    float floatValue = 0.0f;
    LONG longValue = 0;
    std::wstring text;

    static Argument Float(float value);
    static Argument Long(LONG value);
    static Argument String(std::wstring value);
};

struct Event {
    OrvElogType type = ElogStateChange;  // ElogStateChange, ElogWarning or ElogError
    ULONG domain = 0;
    ULONG number = 0;
    ULONG timeStamp = 0;  // seconds since 1970-01-01 00:00:00
    std::vector<Argument> arguments;
};

// S_OK when the event can be written as a record text; otherwise
// E_INVALIDARG, with the reason in *why.
HRESULT CheckEvent(const Event& event, std::wstring* why);

// The record text of a checked event, e.g.
//   -Type "Warning" -SQN 1031 -Domain 1 -Number 10002 -TimeStamp 1000000000
//   -paramType F L S -params "2.5" "3" "two words"
// (one line). An event without arguments has neither "-paramType" nor
// "-params", so that a reader gives it no argument array at all.
std::wstring FormatRecord(const Event& event, ULONG sequenceNumber);

// "State Change", "Warning" or "Error".
const wchar_t* TypeText(OrvElogType type);

}  // namespace orvsim
