/*
 * Connects the tests to the simulator and to orvlog's command line within one process. SetUp
 * obtains the control interface that Post, PostMany and TearDown use, while Empty goes through an
 * event log object of its own, and Orvlog runs a command and collects its status and both outputs.
 * The simulator's settings and the test hooks outlast a single test, so TearDown resets them.
 */
#include "SimulatorFixture.h"

#include "CommandTestSupport.h"
#include "TestHooks.h"
#include "tools/orvlog/cli/OrvlogMain.h"
#include "tools/orvlog/system/OrvlogText.h"

#include <regex>
#include <sstream>

namespace orvlogtest {

// Post reads only the field that belongs to the kind; the others are fillers in the order of the
// struct.
PostedArgument FloatArg(float v) { return {ElogFloat, v, 0, {}}; }
PostedArgument LongArg(LONG v) { return {ElogLong, 0.0f, v, {}}; }
PostedArgument StringArg(const std::wstring& v) { return {ElogStr, 0.0f, 0, v}; }

namespace {

OrvBstr Bstr(const std::string& utf8) {
    const std::wstring wide = orvlog::Wide(utf8);
    return OrvBstr::Copy(wide.c_str(), static_cast<UINT>(wide.size()));
}

}  // namespace

void SimulatorTest::SetUp() {
    OrvComPtr<IOrvHelperFactory> factory;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IOrvHelperFactory, factory.put_void()));
    ASSERT_EQ(S_OK, factory.As(IID_IOrvSimControl, &control));
}

void SimulatorTest::TearDown() {
    ClearTestHooks();
    // GoogleTest calls TearDown even when SetUp failed, and then there may be no control
    // interface. The hooks do not depend on it and are cleared before this check.
    if (!control) return;
    control->StopGenerator(nullptr);
    control->ClearFaults();
    control->SetAsyncDelay(0);
}

// A failed ASSERT only leaves this function, not the test that called it.
void SimulatorTest::Empty(const std::string& url) {
    OrvComPtr<IOrvEventLog> log;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_OrvEventLog, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IOrvEventLog, log.put_void()));
    OrvBstr u = Bstr(url);
    ASSERT_EQ(S_OK, log->Init(u.get()));
    ASSERT_EQ(S_OK, log->ClearLog(nullptr));
}

ULONG SimulatorTest::Post(const std::string& url, OrvElogType type, ULONG domain, ULONG number,
                          ULONG stamp, const std::vector<PostedArgument>& arguments) {
    std::vector<VARIANT> values(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A VARIANT must be initialized before use, and VariantClear below relies on a valid type.
        VariantInit(&values[i]);
        switch (arguments[i].kind) {
            case ElogFloat:
                values[i].vt = VT_R4;
                values[i].fltVal = arguments[i].floatValue;
                break;
            case ElogLong:
                values[i].vt = VT_I4;
                values[i].lVal = arguments[i].longValue;
                break;
            // Every kind other than float and long is posted as a string.
            default:
                values[i].vt = VT_BSTR;
                // The explicit length keeps any null characters inside the text. The VARIANT owns
                // the string until VariantClear frees it.
                values[i].bstrVal = SysAllocStringLen(arguments[i].text.data(),
                                                      static_cast<UINT>(arguments[i].text.size()));
                break;
        }
    }
    OrvBstr u = Bstr(url);
    ULONG sequenceNumber = 0;
    const HRESULT hr = control->PostEvent(u.get(), type, domain, number, stamp,
                                          static_cast<ULONG>(values.size()),
                                          values.empty() ? nullptr : values.data(), &sequenceNumber);
    for (VARIANT& v : values) VariantClear(&v);
    // ASSERT cannot be used in a function that returns a value, so after a failure the caller
    // still gets a number.
    EXPECT_EQ(S_OK, hr);
    return sequenceNumber;
}

// With i = 10, the event is a warning of domain 2 and number 10010, stamped stamp + 10, with the
// argument 10.
void SimulatorTest::PostMany(const std::string& url, ULONG count, ULONG stamp) {
    static const OrvElogType kTypes[] = {ElogError, ElogWarning, ElogStateChange};
    for (ULONG i = 0; i < count; ++i) {
        Post(url, kTypes[i % 3], i % 8, 10000 + i, stamp + i, {LongArg(static_cast<LONG>(i))});
    }
}

OrvlogRun SimulatorTest::Orvlog(std::vector<std::string> args, bool errIsTerminal,
                                const std::atomic<bool>* stop) {
    // The list was taken by value, so changing it here does not reach the caller's copy.
    BoundInTime(&args, 1);
    std::ostringstream out;
    std::ostringstream err;
    orvlog::Console console{out, err, errIsTerminal};
    OrvlogRun run;
    run.status = orvlog::RunOrvlog(args, console, stop);
    run.out = out.str();
    run.err = err.str();
    return run;
}

std::vector<ULONG> JsonSequencesOf(const std::string& text) { return JsonSequences(text); }

std::string WithoutLines(const std::string& text) {
    // The "; " is optional, so a location that ends the text is replaced too.
    static const std::regex kLocation("OrvEventLogImpl\\.cpp\\[[0-9]+\\](; )?");
    return std::regex_replace(text, kLocation, "<at>");
}

}  // namespace orvlogtest
