// The three output formats on the same events: the exact lines, the
// escaping of awkward argument texts, and where a gap shows.
#include "tools/orvlog/format/OrvlogFormat.h"

#include <gtest/gtest.h>

#include "OrvHolders.h"

#include <cmath>
#include <limits>

using namespace orvlog;

namespace {

// Turns seconds since 1970 into a FILETIME, which counts units of 100 ns since 1601. 11644473600
// is the number of seconds between the two dates, and 10000000 units make a second. So 0 prints as
// 1970-01-01T00:00:00Z and 1000000000 as 2001-09-09T01:46:40Z.
FILETIME Stamp(unsigned long long seconds) {
    const unsigned long long units = (seconds + 11644473600ull) * 10000000ull;
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(units);
    // A FILETIME is two halves of 32 bits; the cast above keeps the low one and the shift brings
    // down the high one.
    t.dwHighDateTime = static_cast<DWORD>(units >> 32);
    return t;
}

// This helper and the next two set the kind and only the value that belongs to it, since the kind
// decides which value is printed.
EventArgument Float(float v) {
    EventArgument a;
    a.kind = ElogFloat;
    a.floatValue = v;
    return a;
}
EventArgument Long(LONG v) {
    EventArgument a;
    a.kind = ElogLong;
    a.longValue = v;
    return a;
}
EventArgument String(const std::wstring& v) {
    EventArgument a;
    a.kind = ElogStr;
    a.text = v;
    return a;
}

// stamp is in seconds since 1970, as Stamp takes it. Left out, arguments is empty, which the
// formats must show without a stray separator.
LogEvent Event(OrvElogType type, ULONG sequence, ULONG domain, ULONG number, ULONG stamp,
               std::vector<EventArgument> arguments = {}) {
    LogEvent e;
    e.type = type;
    e.sequenceNumber = sequence;
    e.domain = domain;
    e.number = number;
    e.time = Stamp(stamp);
    e.arguments = std::move(arguments);
    return e;
}

// The two records of the controller's worked example.
const LogEvent kWarning = Event(ElogWarning, 1031, 1, 10002, 1000000000,
                                {Float(2.5f), Long(3), String(L"two words")});
// One minute after kWarning and without arguments.
const LogEvent kStateChange = Event(ElogStateChange, 1032, 0, 10015, 1000000060);

TEST(Format, TextIsAnAlignedTable) {
    const auto f = MakeFormatter(OutputFormat::Text);
    EXPECT_EQ("TIME                  TYPE            SEQ  DOMAIN  NUMBER  ARGUMENTS\n", f->Header());
    EXPECT_EQ("2001-09-09T01:46:40Z  warning        1031       1   10002  2.5, 3, \"two words\"\n",
              f->Event(kWarning));
    EXPECT_EQ("2001-09-09T01:47:40Z  state          1032       0   10015\n", f->Event(kStateChange));
    // A record without a known type or time, and values wider than their
    // columns, which push the rest of the row along.
    EXPECT_EQ("1601-01-01T00:00:00Z  none     4294967295  4294967295  2147483647\n",
              f->Event(LogEvent{ElogNoType, 4294967295u, 2147483647u, {0, 0}, 4294967295u, {}}));
    // A table has no row for a gap, so the text format gives nothing, and CSV does the same; only
    // JSON has a line for it.
    EXPECT_EQ("", f->GapLine(Gap{1030, 1035}));
}

TEST(Format, JsonIsOneObjectPerLine) {
    const auto f = MakeFormatter(OutputFormat::Json);
    EXPECT_EQ("", f->Header());
    EXPECT_EQ("{\"time\":\"2001-09-09T01:46:40Z\",\"type\":\"warning\",\"sequence\":1031,"
              "\"domain\":1,\"number\":10002,\"arguments\":[2.5,3,\"two words\"]}\n",
              f->Event(kWarning));
    EXPECT_EQ("{\"time\":\"2001-09-09T01:47:40Z\",\"type\":\"state\",\"sequence\":1032,"
              "\"domain\":0,\"number\":10015,\"arguments\":[]}\n",
              f->Event(kStateChange));
    // A gap is given by the events on both sides of it, which are not lost themselves: between
    // 1030 and 1035 the missing ones are 1031 to 1034, so 1035 - 1030 - 1 = 4.
    EXPECT_EQ("{\"gap\":{\"lost\":4,\"first\":1031,\"last\":1034}}\n", f->GapLine(Gap{1030, 1035}));
}

TEST(Format, CsvHasAHeaderAndFixedColumns) {
    const auto f = MakeFormatter(OutputFormat::Csv);
    EXPECT_EQ("time,type,sequence,domain,number,arg1,arg2,arg3,arg4,arg5\n", f->Header());
    // Missing arguments leave their columns empty, so that a row has ten fields like the header:
    // three arguments here and two empty ones. Strings are quoted even where CSV does not require
    // it, which tells the text "3" from the number 3.
    EXPECT_EQ("2001-09-09T01:46:40Z,warning,1031,1,10002,2.5,3,\"two words\",,\n",
              f->Event(kWarning));
    EXPECT_EQ("2001-09-09T01:47:40Z,state,1032,0,10015,,,,,\n", f->Event(kStateChange));
    EXPECT_EQ("", f->GapLine(Gap{1030, 1035}));
}

TEST(Format, AwkwardArgumentsInEachFormat) {
    const float inf = std::numeric_limits<float>::infinity();
    // The first text has a quote, a comma, a backslash, a newline, a tab and a control character.
    // The third ends in a surrogate pair, which must come out as one character of four UTF-8 bytes
    // and not as two halves.
    const LogEvent e = Event(ElogError, 7, 2, 3, 0,
                             {String(L"say \"hi\", C:\\x\n\t\x01"), String(L""),
                              String(L"\u00e9\u20ac\xD83D\xDE00"), Long(-50000), Float(inf)});
    // Text is for reading and not for parsing: quotes stay as they are, and the newline, the tab
    // and the control character become a "?" each, which keeps the event on one row.
    EXPECT_EQ("1970-01-01T00:00:00Z  error             7       2       3  "
              "\"say \"hi\", C:\\x???\", \"\", \"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\", -50000, inf\n",
              MakeFormatter(OutputFormat::Text)->Event(e));
    EXPECT_EQ("{\"time\":\"1970-01-01T00:00:00Z\",\"type\":\"error\",\"sequence\":7,\"domain\":2,"
              "\"number\":3,\"arguments\":[\"say \\\"hi\\\", C:\\\\x\\n\\t\\u0001\",\"\","
              "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\",-50000,null]}\n",
              MakeFormatter(OutputFormat::Json)->Event(e));
    // CSV doubles the quote and leaves control characters as they are, so a quoted field may run
    // over a line end.
    EXPECT_EQ("1970-01-01T00:00:00Z,error,7,2,3,\"say \"\"hi\"\", C:\\x\n\t\x01\",\"\","
              "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\",-50000,inf\n",
              MakeFormatter(OutputFormat::Csv)->Event(e));
}

TEST(Format, AnArgumentOfNoKnownKind) {
    EventArgument unknown;
    unknown.kind = ElogNoParamType;
    // The unknown argument comes first to show that it keeps its place: "?" in text, null in JSON
    // and an empty field in CSV, with the 1 still in second position.
    const LogEvent e = Event(ElogWarning, 1, 0, 0, 0, {unknown, Long(1)});
    EXPECT_EQ("1970-01-01T00:00:00Z  warning           1       0       0  ?, 1\n",
              MakeFormatter(OutputFormat::Text)->Event(e));
    EXPECT_NE(std::string::npos,
              MakeFormatter(OutputFormat::Json)->Event(e).find("\"arguments\":[null,1]"));
    EXPECT_EQ("1970-01-01T00:00:00Z,warning,1,0,0,,1,,,\n", MakeFormatter(OutputFormat::Csv)->Event(e));
}

// A record that the component lends in place prints as the copy of it
// would: each kind of argument, a null BSTR as the empty string.
TEST(Format, ARecordInPlacePrintsAsItsCopy) {
    OrvBstr text = OrvBstr::Copy(L"two \"words\"");
    OrvElogArgument arguments[5] = {};
    arguments[0].msgDef = ElogFloat;
    arguments[0].theArg.argFloat = -2.5f;
    arguments[1].msgDef = ElogLong;
    arguments[1].theArg.argLong = -7;
    arguments[2].msgDef = ElogStr;
    // The record only borrows the string; text owns it and has to outlive the record.
    arguments[2].theArg.argStr = text.get();
    arguments[3].msgDef = ElogStr;
    arguments[3].theArg.argStr = nullptr;
    arguments[4].msgDef = ElogNoParamType;
    OrvElogMsg record = {};
    record.type = ElogError;
    record.id = 4;
    record.number = 10002;
    record.eventTime = Stamp(1000000000);
    record.sequenceNumber = 99;
    record.noArgs = 5;
    record.arguments = arguments;
    LogEvent copy;
    CopyEventInto(record, &copy);
    EXPECT_EQ(L"", copy.arguments[3].text);
    // Equal output alone would not notice both being wrong in the same way, so the JSON line of
    // the record is also spelled out below.
    for (const OutputFormat format : {OutputFormat::Text, OutputFormat::Json, OutputFormat::Csv}) {
        const auto f = MakeFormatter(format);
        EXPECT_EQ(f->Event(copy), f->Event(record));
    }
    EXPECT_EQ("{\"time\":\"2001-09-09T01:46:40Z\",\"type\":\"error\",\"sequence\":99,"
              "\"domain\":4,\"number\":10002,\"arguments\":[-2.5,-7,\"two \\\"words\\\"\",\"\",null]}\n",
              MakeFormatter(OutputFormat::Json)->Event(record));
    // Without arguments the count is not read.
    record.arguments = nullptr;
    // noArgs is still 5 here. The null pointer has to be looked at first, or the count would lead
    // to reading through it. The five empty fields come from the fixed columns.
    EXPECT_EQ("2001-09-09T01:46:40Z,error,99,4,10002,,,,,\n",
              MakeFormatter(OutputFormat::Csv)->Event(record));
}

TEST(Format, SixArgumentsKeepTheirColumns) {
    // One more argument than the header has columns for: it is appended as an eleventh field and
    // not dropped, and the first five do not move.
    const LogEvent e =
        Event(ElogWarning, 1, 0, 0, 0, {Long(1), Long(2), Long(3), Long(4), Long(5), Long(6)});
    EXPECT_EQ("1970-01-01T00:00:00Z,warning,1,0,0,1,2,3,4,5,6\n",
              MakeFormatter(OutputFormat::Csv)->Event(e));
}

TEST(Format, FloatsReadBackExactly) {
    // The text is short but must give back the same float. 0.1f is not exactly 0.1 and would show
    // as 0.10000000149011612 with the digits of a double; "0.1" is enough to read it back.
    static const struct {
        float value;
        const char* text;
    } cases[] = {
        {2.5f, "2.5"},     {-199.875f, "-199.875"}, {0.1f, "0.1"},
        {1e20f, "1e+20"},  {0.0f, "0"},             {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, FloatText(c.value));
    }
}

TEST(Format, TypeNamesAreTheWordsOfTypeFilter) {
    EXPECT_STREQ("error", TypeName(ElogError));
    EXPECT_STREQ("warning", TypeName(ElogWarning));
    EXPECT_STREQ("state", TypeName(ElogStateChange));
    EXPECT_STREQ("none", TypeName(ElogNoType));
    // A value outside the enumeration gets a word too, so that a record with a type unknown here
    // can still be printed.
    EXPECT_STREQ("none", TypeName(static_cast<OrvElogType>(99)));
}

}  // namespace
