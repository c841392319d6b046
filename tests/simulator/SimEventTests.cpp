// Record texts of events: their exact form, and the refusal of every event
// that a client's record reader could not take back unchanged.
#include "simulator/OrvSimEvent.h"
#include "simulator/OrvSimText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using orvsim::Argument;
using orvsim::Event;

// An event that CheckEvent accepts, with one argument of each type in the order float, long,
// string. The refusal cases rely on both: they spoil one thing in it, and their texts name
// arguments by position, counted from 1.
Event Sample() {
    Event e;
    e.type = ElogWarning;
    e.domain = 1;
    e.number = 10002;
    e.timeStamp = 1000000000;
    e.arguments = {Argument::Float(2.5f), Argument::Long(3), Argument::String(L"two words")};
    return e;
}

// Cuts each character down to one byte, which keeps ASCII text such as the number texts and
// messages in this file intact.
std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

TEST(SimEventRecord, WritesEveryKeyInTheReadersForm) {
    Event e = Sample();
    // The reason is optional: a caller that needs just the verdict passes null.
    ASSERT_EQ(S_OK, orvsim::CheckEvent(e, nullptr));
    EXPECT_EQ(L"-Type \"Warning\" -SQN 1031 -Domain 1 -Number 10002 -TimeStamp 1000000000 "
              L"-paramType F L S -params \"2.5\" \"3\" \"two words\"",
              orvsim::FormatRecord(e, 1031));
}

TEST(SimEventRecord, AnEventWithoutArgumentsHasNeitherParamKey) {
    Event e;
    e.type = ElogStateChange;
    e.number = 10015;
    e.timeStamp = 1000000060;
    EXPECT_EQ(L"-Type \"State Change\" -SQN 1032 -Domain 0 -Number 10015 -TimeStamp 1000000060",
              orvsim::FormatRecord(e, 1032));
    e.type = ElogError;
    // The largest values a record carries. Domain and number end at 2147483647, while the time
    // stamp and the sequence number use the full 32 bits.
    e.domain = 2147483647;
    e.number = 2147483647;
    e.timeStamp = 4294967295u;
    ASSERT_EQ(S_OK, orvsim::CheckEvent(e, nullptr));
    EXPECT_EQ(L"-Type \"Error\" -SQN 4294967295 -Domain 2147483647 -Number 2147483647 "
              L"-TimeStamp 4294967295",
              orvsim::FormatRecord(e, 4294967295u));
}

TEST(SimEventRecord, FloatTextIsShortAndReadsBackExactly) {
    static const struct {
        float value;
        const wchar_t* text;
    } cases[] = {
        {2.5f, L"2.5"},       {0.1f, L"0.1"},          {-200.0f, L"-200"},
        {3.0f, L"3"},         {1e20f, L"1e+20"},       {1e-5f, L"1e-05"},
        {-0.0f, L"-0"},       {16777216.0f, L"16777216"},
        // Only the round trip is asked of these.
        {1.17549435e-38f, nullptr}, {123456.789f, nullptr}, {3.40282347e+38f, nullptr},
        {0.3333333f, nullptr},
    };
    for (const auto& c : cases) {
        const std::wstring text = orvsim::FloatText(c.value);
        SCOPED_TRACE(Narrow(text));
        // A null text leaves the exact spelling open, and the value is then checked by the round
        // trip alone.
        if (c.text) {
            EXPECT_EQ(c.text, text);
        }
        // Compares for equality without a tolerance. As -0.0f equals 0.0f, this line would not
        // notice a lost sign; the expected text "-0" does.
        EXPECT_EQ(c.value, std::strtof(Narrow(text).c_str(), nullptr));
    }
}

// The text by its definition, through the C runtime: of printf's "%.1g" to
// "%.9g", the shortest that strtof reads back as the value, the first of
// equal lengths.
std::string PrintfFloatText(float value) {
    std::string best;
    // Nine significant digits are enough to read any finite float back exactly, so a finite value
    // finds a text at the latest in the last round.
    for (int digits = 1; digits <= 9; ++digits) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) != value) continue;
        // More digits can give a shorter text, so the loop does not stop at the first match. For
        // 123000, three digits give "1.23e+05" with 8 characters, and six give "123000" with 6.
        // The strict comparison keeps the earlier of two equally long texts.
        if (best.empty() || std::strlen(buffer) < best.size()) best = buffer;
    }
    return best;
}

// Every float the history series writes (eighths from -200), the edges of
// the format (subnormals, the largest, powers of ten, values whose plain
// text beats their exponent text only at a greater precision) and a sweep
// of bit patterns over the whole range.
TEST(SimEventRecord, FloatTextIsThatOfPrintfsShortestExactG) {
    std::vector<float> values = {0.0f, -0.0f, 1e-45f, 1.17549435e-38f, 3.40282347e+38f,
                                 123000.0f, 1e10f, 12654541824.0f, 99999.99f, 1e-4f, 9.99e-5f,
                                 INFINITY, -INFINITY, 0.1f, 16777217.0f};
    // Runs from -200 to 7999 / 8 - 200 = 799.875. Eighths are exact in binary, so the values carry
    // no rounding of their own.
    for (int i = 0; i < 8000; ++i) values.push_back(float(i) / 8.0f - 200.0f);
    // A fixed start makes the sweep produce the same values on each run, so a failure can be
    // repeated. The arithmetic is unsigned, where overflow wraps around by definition.
    unsigned bits = 12345u;
    for (int i = 0; i < 20000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float value;
        // Copying the bytes is the defined way to view an integer's bits as a float; a pointer
        // cast would break the aliasing rules.
        std::memcpy(&value, &bits, sizeof value);
        // NaN is left out because it compares unequal to itself: PrintfFloatText would find no
        // text that reads back and return an empty one.
        if (!std::isnan(value)) values.push_back(value);
    }
    int differing = 0;
    for (float value : values) {
        const std::string expected = PrintfFloatText(value);
        // The count goes up only when the texts differ, as && skips its right side otherwise. The
        // first five differences are printed, the rest are just counted, so a broad failure does
        // not flood the log.
        if (Narrow(orvsim::FloatText(value)) != expected && ++differing <= 5) {
            ADD_FAILURE() << "value " << std::hexfloat << value << ": " << expected << " against "
                          << Narrow(orvsim::FloatText(value));
        }
    }
    EXPECT_EQ(0, differing);
}

TEST(SimEventRecord, StringArgumentsKeepBlanksAndDashes) {
    Event e = Sample();
    e.arguments = {Argument::String(L"-5 mm -SQN 7"), Argument::String(L""),
                   Argument::Long(-42)};
    ASSERT_EQ(S_OK, orvsim::CheckEvent(e, nullptr));
    // Inside its quotation marks "-SQN 7" is part of a value and not a second key. The empty
    // string still gets its pair of marks, so that three types stand against three values.
    EXPECT_EQ(L"-Type \"Warning\" -SQN 9 -Domain 1 -Number 10002 -TimeStamp 1000000000 "
              L"-paramType S S L -params \"-5 mm -SQN 7\" \"\" \"-42\"",
              orvsim::FormatRecord(e, 9));
}

TEST(SimEventRecord, RefusesWhatTheReaderCannotCarry) {
    // Each change is applied to a fresh Sample, so a case holds one fault and the cases do not
    // affect one another. The infinite value comes from 1e30f * 1e30f, which overflows the float
    // range.
    static const struct {
        const char* what;
        std::function<void(Event&)> change;
        const wchar_t* why;
    } cases[] = {
        {"quotation mark", [](Event& e) { e.arguments[2] = Argument::String(L"say \"hi\""); },
         L"OrvControllerSim: argument 3 holds a quotation mark, which ends a value in a record "
         L"text"},
        {"tab", [](Event& e) { e.arguments[0] = Argument::String(L"a\tb"); },
         L"OrvControllerSim: argument 1 holds a tab or a NUL character, which end a record text"},
        {"NUL", [](Event& e) { e.arguments[1] = Argument::String(std::wstring(L"a\0b", 3)); },
         L"OrvControllerSim: argument 2 holds a tab or a NUL character, which end a record text"},
        {"no type", [](Event& e) { e.type = ElogNoType; },
         L"OrvControllerSim: event type 4 cannot be posted; use ElogStateChange, ElogWarning or "
         L"ElogError"},
        {"type all", [](Event& e) { e.type = ElogTypeAll; },
         L"OrvControllerSim: event type 0 cannot be posted; use ElogStateChange, ElogWarning or "
         L"ElogError"},
        {"domain", [](Event& e) { e.domain = 2147483648u; },
         L"OrvControllerSim: domain 2147483648 is above 2147483647, which a record text cannot "
         L"carry"},
        {"number", [](Event& e) { e.number = 4294967295u; },
         L"OrvControllerSim: number 4294967295 is above 2147483647, which a record text cannot "
         L"carry"},
        {"six arguments", [](Event& e) { e.arguments.resize(6, Argument::Long(1)); },
         L"OrvControllerSim: 6 arguments, a record text carries at most 5"},
        {"infinite", [](Event& e) { e.arguments[0] = Argument::Float(1e30f * 1e30f); },
         L"OrvControllerSim: argument 1 is not a finite number"},
        {"long string",
         [](Event& e) { e.arguments = {Argument::String(std::wstring(255, L'x'))}; },
         L"OrvControllerSim: argument 1 has 255 characters, at most 254 fit"},
        {"long list",
         [](Event& e) {
             // Both strings are short enough by themselves; it is the list that is too long. With
             // two marks around each and a blank between them it takes 129 + 1 + 128 = 258
             // characters.
             e.arguments = {Argument::String(std::wstring(127, L'x')),
                            Argument::String(std::wstring(126, L'y'))};
         },
         L"OrvControllerSim: the argument list takes 258 characters, at most 255 fit"},
        {"one string too long for the list",
         [](Event& e) { e.arguments = {Argument::String(std::wstring(254, L'x'))}; },
         L"OrvControllerSim: the argument list takes 256 characters, at most 255 fit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Event e = Sample();
        c.change(e);
        std::wstring why;
        EXPECT_EQ(E_INVALIDARG, orvsim::CheckEvent(e, &why));
        EXPECT_EQ(c.why, why);
    }
}

TEST(SimEventRecord, TheLongestAcceptedEventsStayWithinTheLimits) {
    Event single = Sample();
    // The longest single string that fits: 253 characters and two quotation marks make 255, the
    // limit of the list. The limit of 254 for one string is thus not reached by a lone argument,
    // as the last refusal case shows with 256.
    single.arguments = {Argument::String(std::wstring(253, L'x'))};
    EXPECT_EQ(S_OK, orvsim::CheckEvent(single, nullptr));

    Event full = Sample();
    full.domain = full.number = 2147483647;
    // Five arguments, the most allowed, with long number texts among them. The strings take 49 +
    // 102 + 52 = 203 characters with their marks, which leaves 52 for the two quoted numbers and
    // the four blanks. The smallest long is written as a difference because 2147483648 does not
    // fit a long literal.
    full.arguments = {Argument::String(std::wstring(47, L'a')), Argument::Float(-1.17549435e-38f),
                      Argument::Long(-2147483647 - 1), Argument::String(std::wstring(100, L'b')),
                      Argument::String(std::wstring(50, L'c'))};
    ASSERT_EQ(S_OK, orvsim::CheckEvent(full, nullptr));
    // The largest sequence number has ten digits, which makes this part of the record as long as
    // it can get.
    const std::wstring text = orvsim::FormatRecord(full, 4294967295u);
    EXPECT_LE(text.size(), orvsim::kMaxRecordChars);
    // Skips the 8 characters of "-params ", so the length that is measured starts at the first
    // quotation mark and leaves out the key, as the limit for the list does.
    const std::size_t list = text.find(L"-params ") + 8;
    EXPECT_LE(text.size() - list, orvsim::kMaxParamListChars);
    EXPECT_NE(std::wstring::npos, text.find(L"-paramType S F L S S -params"));
}

}  // namespace
