// A fixture that makes the simulator this process's connection component for
// one test, and checks afterwards that nothing of it is left: no simulator
// state, no thread, no string.
#pragma once

#include "connection/OrvReplyRecord.h"
#include "OrvHolders.h"
#include "simulator/IOrvSimControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace simtest {

class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new helper factory from the class registration, as the accessor
    // gets one.
    OrvComPtr<IOrvHelperFactory> NewFactory();
    // The helper of the controller that url names.
    OrvComPtr<IOrvHelper> HelperOf(const wchar_t* url);

    // Held for the whole test, so that the simulated controllers keep
    // their state between the test's objects.
    OrvComPtr<IOrvSimControl> control;

private:
    DWORD cookie_ = 0;
    long bstrsAtStart_ = 0;
    long taskBlocksAtStart_ = 0;
};

// The outcome of one helper call.
struct Answer {
    HRESULT methodHr = E_UNEXPECTED;
    HRESULT replyHr = E_UNEXPECTED;
    VARTYPE vt = VT_ILLEGAL;
    std::wstring text;
    ULONG userDef = 0;
};

Answer Execute(IOrvHelper* helper, OrvInParams* rip, const std::wstring& verb,
               const std::wstring& url, const std::wstring& item, const std::wstring& args);
// "GET" url "Log" with the accessor's argument text.
Answer ReadLog(IOrvHelper* helper, const std::wstring& url, ULONG mark, LONG maxCount,
               OrvEventLogRetrievalMode mode);
std::wstring LogArguments(ULONG mark, LONG maxCount, OrvEventLogRetrievalMode mode);

// The object's IOrvBase text; nullopt when null or not offered.
std::optional<std::wstring> ErrorOf(IUnknown* object);

// Posts an event with the given arguments (VT_R4, VT_I4, VT_BSTR); returns
// the method's HRESULT, the sequence number through *seq.
HRESULT Post(IOrvSimControl* control, const std::wstring& url, OrvElogType type = ElogWarning,
             ULONG number = 1, ULONG* seq = nullptr, std::vector<VARIANT> args = {});

OrvBstr Bstr(const std::wstring& text);
// Argument values for Post; Post frees them.
VARIANT FloatArg(float value);
VARIANT LongArg(LONG value);
VARIANT StringArg(const std::wstring& text);

// How long a test lets the simulator settle (IOrvSimControl::WaitUntilIdle)
// before it checks that nothing more came.
constexpr ULONG kSettleMs = 20000;

// Polls condition until it holds or timeout passes.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));

// A client sink that records every notification. A call after its last
// Release is a test failure (ReleasedTestDoubles.h).
struct ReceivedEvent {
    HRESULT hr;
    std::wstring text;
    ULONG userDef;
    std::chrono::steady_clock::time_point at;
};

class RecordingSink : public IOrvEventSink {
public:
    static OrvComPtr<RecordingSink> Create();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE OnEvent(OrvOutParams* pNotification) override;

    std::vector<ReceivedEvent> Events() const;
    long References() const { return refs_.load(); }
    // Runs inside OnEvent, after the notification is recorded.
    std::function<void(const ReceivedEvent&)> onEvent;

private:
    friend std::default_delete<RecordingSink>;
    RecordingSink() = default;
    virtual ~RecordingSink() = default;
    std::atomic<long> refs_{1};
    mutable std::mutex mutex_;
    std::vector<ReceivedEvent> events_;
};

// OrvInParams of an asynchronous call to callback.
OrvInParams AsyncParams(IOrvEventCallback* callback, ULONG userDef, ULONG timeOut = 0);

OrvEventParams SinkParams(IOrvEventSink* sink, ULONG userDef, ULONG pollTime);

std::string Narrow(const std::wstring& s);

}  // namespace simtest
