// What the user sees when something fails: the component's error text or
// the controller's, the HRESULT in hexadecimal, and the exit status; and
// the usage for a bad command line.
#include "SimulatorFixture.h"

#include "tools/orvlog/system/OrvlogSystemText.h"
#include "tools/orvlog/system/OrvlogText.h"

using namespace orvlogtest;

namespace {

// The tests plant faults in the simulator through control, run orvlog once for a case, and compare
// the exit status and what it wrote to standard error. An operation that fails ends with status 1
// and one message naming the call, the HRESULT and the text that came with it; a command line that
// cannot be used ends with status 2.
class Failures : public SimulatorTest {
protected:
    // Without text the fault carries no string, which is how the "size" case below gets "(no error
    // text)". count is the number of calls the fault is meant for. The holders own the three
    // strings until InjectFault has returned. A failed ASSERT leaves only this helper: the calling
    // test goes on.
    void Inject(const std::string& url, const wchar_t* item, OrvSimFaultKind kind, HRESULT hr,
                const wchar_t* text, ULONG count = 1) {
        const std::wstring w = orvlog::Wide(url);
        OrvBstr u = OrvBstr::Copy(w.c_str(), static_cast<UINT>(w.size()));
        OrvBstr i = OrvBstr::Copy(item);
        OrvBstr t = text ? OrvBstr::Copy(text) : OrvBstr();
        ASSERT_EQ(S_OK, control->InjectFault(u.get(), i.get(), kind, hr, t.get(), count));
    }
};

// The expected messages spell this value out as 0x80040998, so the two must change together. The
// cast is needed because the literal does not fit a signed HRESULT.
const HRESULT kOutage = static_cast<HRESULT>(0x80040998);

TEST_F(Failures, BadUrlsAreRefusedByTheComponent) {
    // In turn: no log name, a lower-case keyword, no leading slash, one part too many, and nothing
    // at all.
    static const char* const kUrls[] = {"/c1/EVENTLOGS", "/c1/eventlogs/1", "c1/EVENTLOGS/1",
                                        "/c1/EVENTLOGS/1/2", ""};
    for (const char* url : kUrls) {
        SCOPED_TRACE(url);
        const OrvlogRun run = Orvlog({url, "count"});
        EXPECT_EQ(1, run.status);
        EXPECT_EQ("", run.out);
        // 0x80070057 is E_INVALIDARG. WithoutLines puts "<at>" in place of the source position, so
        // that the test does not depend on where the component's code stands.
        EXPECT_EQ("orvlog: Init failed with 0x80070057: OrvEventLog::Init - Bad Url (at <at>); a "
                  "log's URL has the form /CONTROLLER/EVENTLOGS/LOG\n",
                  WithoutLines(run.err));
    }
}

TEST_F(Failures, InjectedControllerFaults) {
    static const struct {
        const char* command;
        const wchar_t* item;
        OrvSimFaultKind kind;
        const wchar_t* text;
        const char* err;
    } cases[] = {
        // The controller refuses: its reply text is the message.
        {"count", L"NoOfEvents", OrvSimFault_ReplyFails, L"controller on fire",
         "orvlog: GetNumberOfEvents failed with 0x80040998: controller on fire\n"},
        {"size", L"BufSize", OrvSimFault_ReplyFails, nullptr,
         "orvlog: GetLogBufferSize failed with 0x80040998 (no error text)\n"},
        {"clear", L"ClearLog", OrvSimFault_ReplyFails, L"log is locked",
         "orvlog: ClearLog failed with 0x80040998: log is locked\n"},
        {"list", L"Log", OrvSimFault_ReplyFails, L"busy",
         "orvlog: GetEnumEvents2 failed with 0x80040998: busy\n"},
        {"info", L"Log", OrvSimFault_ReplyFails, L"busy",
         "orvlog: GetEnumEvents2 failed with 0x80040998: busy\n"},
        // The helper call itself fails: the accessor's error text carries
        // the helper's text and the place it was seen.
        {"count", L"NoOfEvents", OrvSimFault_MethodFails, L"link down",
         "orvlog: GetNumberOfEvents failed with 0x80040998: link down (at <at>)\n"},
        {"list", L"Log", OrvSimFault_MethodFails, L"link down",
         "orvlog: GetEnumEvents2 failed with 0x80040998: link down (at <at>)\n"},
        // A reply that does not parse: the unpack step's own text.
        {"count", L"NoOfEvents", OrvSimFault_MalformedReply, L"-Count 3",
         "orvlog: UnpackNumberOfEvents failed with 0x80004005: no error text came with it; 0x80004005 is \"<E_FAIL>\" (at <at>)\n"},
        {"list", L"Log", OrvSimFault_MalformedReply, L"-NoMess,All 2,1\tonly one\t",
         "orvlog: UnpackEnumEvents failed with 0x80004005: UnpackEnumEvents - Mismatch in number "
         "of elements (at <at>)\n"},
        {"follow", L"ChangeCount", OrvSimFault_ReplyFails, L"no subscriptions today",
         "orvlog: Subscribe failed with 0x80040998: no subscriptions today (at <at>)\n"},
        {"follow", L"ExecuteUnsubscribe", OrvSimFault_MethodFails, L"gone",
         "orvlog: Unsubscribe failed with 0x80040998: gone (at <at>)\norvlog: last event 300\n"},
    };
    // All cases share this log, so a fault that one case leaves behind would hit the next;
    // ClearFaults at the end of the loop prevents that.
    const std::string url = "/faulty/EVENTLOGS/1";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + orvlog::Utf8(c.item));
        // A malformed reply belongs to a call that succeeds, hence S_OK: the failure must arise
        // when the reply is unpacked. That is why those cases expect 0x80004005 and not
        // 0x80040998.
        Inject(url, c.item, c.kind, c.kind == OrvSimFault_MalformedReply ? S_OK : kOutage, c.text);
        std::vector<std::string> args = {url, c.command};
        // follow has no end of its own. The time limit matters for the ExecuteUnsubscribe case,
        // where the failure only comes up as follow finishes, after a subscription that worked.
        if (std::string(c.command) == "follow") args.insert(args.end(), {"--for", "1"});
        const OrvlogRun run = Orvlog(args);
        EXPECT_EQ(1, run.status);
        // The platform's own words for E_FAIL differ between builds.
        std::string expected = c.err;
        // The 8 is the length of "<E_FAIL>". The cases without the placeholder are compared as
        // they stand.
        const std::size_t at = expected.find("<E_FAIL>");
        if (at != std::string::npos) expected.replace(at, 8, orvlog::SystemMessage(E_FAIL));
        EXPECT_EQ(expected, WithoutLines(run.err));
        control->ClearFaults();
    }
}

TEST_F(Failures, AControllerThatCannotBeReached) {
    // Twice: the accessor's attempt, then orvlog's question why.
    Inject("/unreachable/EVENTLOGS/1", L"CreateHelper", OrvSimFault_MethodFails, kOutage,
           L"no route to controller", 2);
    const OrvlogRun run = Orvlog({"/unreachable/EVENTLOGS/1", "info"});
    EXPECT_EQ(1, run.status);
    // Two texts are joined here: the accessor's, which only says that the connection failed, and
    // the injected one, which gives the reason and comes from the second attempt.
    EXPECT_EQ("orvlog: Init failed with 0x80040998: COrvEventLog::Init - Failed connect to "
              "controller (at <at>); the controller connection component says: no route to "
              "controller\n",
              WithoutLines(run.err));
}

TEST_F(Failures, ATimeOutComesBackFromTheController) {
    // The answer is held back for 2000 ms against a time-out of 100 ms, so the time-out wins by a
    // wide margin even on a slow machine. 0x800705B4 is ERROR_TIMEOUT as an HRESULT.
    ASSERT_EQ(S_OK, control->SetAsyncDelay(2000));
    const OrvlogRun run = Orvlog({"/slow/EVENTLOGS/1", "count", "--timeout", "100"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("orvlog: GetNumberOfEvents failed with 0x800705B4: OrvControllerSim: no answer "
              "within the time-out of 100 ms\n",
              run.err);
}

TEST_F(Failures, BadUsagePrintsTheUsage) {
    static const struct {
        std::vector<std::string> args;
        const char* first;
        const char* usage;
    } cases[] = {
        {{}, "orvlog: missing the log URL and the command\n\n", "usage: orvlog URL COMMAND"},
        {{"/c1/EVENTLOGS/1", "list", "--batch", "0"},
         "orvlog: --batch needs a number from 1 to 2147483647 or \"optimal\", not \"0\"\n\n",
         "usage: orvlog URL list"},
        {{"/c1/EVENTLOGS/1", "purge"}, "orvlog: unknown command \"purge\"\n\n",
         "usage: orvlog URL COMMAND"},
    };
    // A known command with a bad option gets the usage of that command; a missing or unknown
    // command gets the general one.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const OrvlogRun run = Orvlog(c.args);
        EXPECT_EQ(2, run.status);
        EXPECT_EQ("", run.out);
        EXPECT_EQ(0u, run.err.find(c.first));
        // The usage must begin exactly where the message and its blank line end, so nothing else
        // can slip in between.
        EXPECT_EQ(std::string(c.first).size(), run.err.find(c.usage));
    }
}

TEST_F(Failures, HelpGoesToStandardOutput) {
    // Help that was asked for is a result and not an error: status 0, standard error empty, and no
    // URL needed before the command.
    const OrvlogRun run = Orvlog({"follow", "--help"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(0u, run.out.find("usage: orvlog URL follow"));
    EXPECT_EQ("", run.err);
}

}  // namespace
