// The words orvlog uses when something is wrong: the component's text cut
// from its location by the location's exact form, the connection
// component's own reason, what is missing and how to mend it, and the
// command lines that are easy to get wrong.
#include "tools/orvlog/cli/OrvlogOptions.h"
#include "tools/orvlog/com/OrvlogBindingFailure.h"
#include "tools/orvlog/commands/OrvlogEventSource.h"

#include <gtest/gtest.h>

using namespace orvlog;

namespace {

// Checks the wording of orvlog's complaints by feeding literal inputs to the functions that build
// them. SplitLocation takes the source location off a component's text, CreationFailure makes a
// Failure from a result code, and FailureMessage turns a Failure into the one line the user reads.
// ParseCommandLine and the help texts are checked for mistakes where the answer can name the way
// out. Messages are compared whole, so a change of wording in the tool needs the same change here.
TEST(Messages, TheLocationIsCutByItsExactForm) {
    // A location is the one file name, a number in brackets and a semicolon; two in a row are cut
    // together, and a colon before them goes too. The name is matched exactly: in the first row
    // the A stays with the message although nothing parts it from the name. Another file name, a
    // bare "value[12]; " or empty brackets are no location, so those texts lose only their last
    // blank.
    static const struct {
        const char* text;
        const char* message;
        const char* location;
    } cases[] = {
        {"link down AOrvEventLogImpl.cpp[136]; ", "link down A", "OrvEventLogImpl.cpp[136]"},
        {"OrvEventLog::Init - Bad Url:OrvEventLogImpl.cpp[23]; ", "OrvEventLog::Init - Bad Url",
         "OrvEventLogImpl.cpp[23]"},
        {" COrvEventLog::Init - Failed connect to controller:OrvEventLogImpl.cpp[40]; ",
         "COrvEventLog::Init - Failed connect to controller", "OrvEventLogImpl.cpp[40]"},
        {"Mismatch:OrvEventLogImpl.cpp[300]; OrvEventLogImpl.cpp[320]; ", "Mismatch",
         "OrvEventLogImpl.cpp[300]; OrvEventLogImpl.cpp[320]"},
        {"OrvEventLogImpl.cpp[12]; ", "", "OrvEventLogImpl.cpp[12]"},
        {"ends in a capital X", "ends in a capital X", ""},
        {"Other.cpp[3]; ", "Other.cpp[3];", ""},
        {"value[12]; ", "value[12];", ""},
        {"OrvEventLogImpl.cpp[]; ", "OrvEventLogImpl.cpp[];", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ErrorText split = SplitLocation(c.text);
        EXPECT_EQ(c.message, split.message);
        EXPECT_EQ(c.location, split.location);
    }
}

// The line is put together from the failed call, the code in hex, the text with its location moved
// into parentheses, and then the connection component's reason or the advice after a semicolon. An
// empty part leaves no trace: the first Failure has no advice, the second no reason.
TEST(Messages, TheConnectionComponentsReasonAndTheAdviceAreKept) {
    // The cast is needed because HRESULT is signed and this literal lies above its range; brace
    // initialization refuses such a narrowing.
    const Failure refused{"Init", static_cast<HRESULT>(0x80040998),
                          L" COrvEventLog::Init - Failed connect to controller:OrvEventLogImpl."
                          L"cpp[40]; ",
                          L"no route to controller"};
    EXPECT_EQ("orvlog: Init failed with 0x80040998: COrvEventLog::Init - Failed connect to "
              "controller (at OrvEventLogImpl.cpp[40]); the controller connection component "
              "says: no route to controller",
              FailureMessage(refused));
    const Failure badUrl{"Init", E_INVALIDARG,
                         L"OrvEventLog::Init - Bad Url:OrvEventLogImpl.cpp[23]; ", {},
                         "a log's URL has the form /CONTROLLER/EVENTLOGS/LOG"};
    EXPECT_EQ("orvlog: Init failed with 0x80070057: OrvEventLog::Init - Bad Url (at "
              "OrvEventLogImpl.cpp[23]); a log's URL has the form /CONTROLLER/EVENTLOGS/LOG",
              FailureMessage(badUrl));
}

TEST(Messages, WhatIsMissingWhenTheComponentCannotBeHad) {
    // The same code can need different advice in process and out of process, so each row is a pair
    // of the two. Where no advice fits, it is empty rather than a guess, as for E_NOINTERFACE in
    // process.
    static const struct {
        HRESULT hr;
        bool outOfProcess;
        const wchar_t* text;
        const char* advice;
    } cases[] = {
        {REGDB_E_CLASSNOTREG, false, L"the OrvEventLog component is not registered",
         "\"regsvr32 OrvEventLog.dll\" registers it"},
        {REGDB_E_CLASSNOTREG, true,
         L"the OrvEventLog component is not registered to run out of process",
         "the 32-bit registration is missing: the 32-bit regsvr32 (SysWOW64 on 64-bit Windows) "
         "registers OrvEventLog.dll for the DLL surrogate"},
        {E_NOINTERFACE, true, L"the OrvEventLog object lacks an interface",
         "out of process its interfaces need their proxies: register OrvEventLogPS.dll of both "
         "architectures, each with the regsvr32 of its own"},
        {E_NOINTERFACE, false, L"the OrvEventLog object lacks an interface", ""},
        {E_OUTOFMEMORY, true, L"the OrvEventLog component could not be created", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.hr << " " << c.outOfProcess);
        const Failure failure =
            CreationFailure("CoCreateInstance(OrvEventLog)", c.hr, c.outOfProcess);
        EXPECT_EQ(c.text, failure.text);
        EXPECT_EQ(c.advice, failure.advice);
    }
    // The cause alone goes into a notice that another way worked.
    EXPECT_EQ(std::wstring::npos,
              CreationFailure("x", REGDB_E_CLASSNOTREG, false).text.find(L"regsvr32"));
}

TEST(Messages, CommandLinesThatAreEasyToGetWrong) {
    CommandLine line = ParseCommandLine({"count", "/c1/EVENTLOGS/1"});
    EXPECT_EQ(CommandLine::Kind::UsageError, line.kind);
    // The complaint repeats the user's own words in the right order, ready to be typed again.
    EXPECT_EQ("the log URL comes before the command: orvlog /c1/EVENTLOGS/1 count", line.error);

    line = ParseCommandLine({"/c1/EVENTLOGS/1", "count", "--out-of-process"});
#ifdef _WIN32
    EXPECT_EQ(CommandLine::Kind::Run, line.kind) << line.error;
    // Parser and usage text must agree on each platform: the option is shown where it is accepted
    // and left out where it is refused.
    EXPECT_NE(std::string::npos, UsageText().find("--out-of-process"));
#else
    EXPECT_EQ(CommandLine::Kind::UsageError, line.kind);
    EXPECT_EQ("--out-of-process is for Windows; here the component always runs in orvlog's "
              "process",
              line.error);
    EXPECT_EQ(std::string::npos, UsageText().find("--out-of-process"));
    EXPECT_EQ(std::string::npos, CommandHelpText(Command::List).find("--out-of-process"));
#endif
}

}  // namespace
