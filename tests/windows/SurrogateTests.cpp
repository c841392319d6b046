// A 64-bit client of the 32-bit component: OrvEventLog.dll and the
// simulator of the 32-bit build run in the system's DLL surrogate, reached
// through both builds' OrvEventLogPS.dll (and OrvControllerSimPS.dll for the
// simulator's control interface). Each operation gives the client what the
// same operation gives an in-process accessor of this build over an
// in-process simulator: the same codes, records and error texts.
//
// The test registers what it needs itself, in a Wine prefix of its own:
// the 32-bit DLLs with the 32-bit regsvr32, this build's proxy DLLs with the
// 64-bit one.
#include "OrvEventLog.h"
#include "OrvHolders.h"
#include "tests/simulator/SimTestSupport.h"
#include "connection/OrvConnection.h"
#include "simulator/IOrvSimControl.h"
#include "simulator/OrvControllerSimRegistration.h"
#include "tests/orvlog/ChildProcess.h"
#include "tests/reliability/FailingMallocSpy.h"
#include "tests/support/EventRecords.h"
#include "tests/support/OrvTestHelpers.h"
#include "tests/support/RecordingCallback.h"
#include "tests/windows/ModulePaths.h"
#include "tests/windows/OwnedHandle.h"
#include "tests/windows/SurrogateProcesses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace orvtest;
using simtest::Bstr;
using simtest::WaitFor;

namespace {

using orvtest::OwnedHandle;
using orvsurrogate::Surrogates;

std::wstring X86Folder() {
    wchar_t full[MAX_PATH * 4] = {};
    const std::wstring relative = ProgramFolder() + ORV_X86_BIN_RELATIVE;
    return std::wstring(full, GetFullPathNameW(relative.c_str(), MAX_PATH * 4, full, nullptr)) +
           L"\\";
}

std::wstring Regsvr32Path(bool x86) {
    wchar_t system[MAX_PATH] = {};
    const UINT length = x86 ? GetSystemWow64DirectoryW(system, MAX_PATH)
                            : GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system, length) + L"\\regsvr32.exe";
}

// Its status only. When this prefix's server has outlived its persistence
// since the prefix was set up (a loaded machine may start this test that
// late), the first program started here starts the session's services
// again, and they keep the outputs that they inherit for as long as the
// server runs: a pipe would never reach its end.
int RunRegsvr32(bool x86, const std::vector<std::string>& args) {
    return orvlogtest::RunProcess(Narrow(Regsvr32Path(x86)), args, std::chrono::seconds(60), {},
                                  orvlogtest::ChildOutput::Discarded)
        .status;
}

int Regsvr32(bool x86, const std::vector<std::wstring>& dlls) {
    std::vector<std::string> args = {"/s"};
    for (const std::wstring& dll : dlls) args.push_back(Narrow(dll));
    return RunRegsvr32(x86, args);
}

const wchar_t* const kX86Dlls[] = {L"OrvEventLog.dll", L"OrvControllerSim.dll",
                                   L"OrvEventLogPS.dll", L"OrvControllerSimPS.dll"};
const wchar_t* const kX64Dlls[] = {L"OrvEventLogPS.dll", L"OrvControllerSimPS.dll"};

// Registers the 32-bit servers and both builds' proxies, once.
class SurrogateRegistration : public ::testing::Environment {
public:
    void SetUp() override {
        std::vector<std::wstring> x86, x64;
        for (const wchar_t* dll : kX86Dlls) {
            x86.push_back(X86Folder() + dll);
            ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(x86.back().c_str()))
                << Narrow(x86.back()) << " is missing: build the win32 preset first "
                << "(make test builds it before win64; ORV_X86_BIN_DIR names its bin folder)";
        }
        for (const wchar_t* dll : kX64Dlls) x64.push_back(ProgramFolder() + dll);
        ASSERT_EQ(0, Regsvr32(true, x86)) << "32-bit regsvr32 of the win32 build's DLLs";
        ASSERT_EQ(0, Regsvr32(false, x64)) << "64-bit regsvr32 of this build's proxy DLLs";
    }
    // Wine's surrogates never end by themselves, and they hold the standard
    // error (the unix descriptor) of the client that started them: they go
    // here, in this prefix of our own, so that the test's output ends with
    // it.
    void TearDown() override {
        for (DWORD id : Surrogates()) {
            const OwnedHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
            if (!process) continue;
            TerminateProcess(process.get(), 0);
            WaitForSingleObject(process.get(), 10000);
        }
    }
};
[[maybe_unused]] const auto* const kRegistration = ::testing::AddGlobalTestEnvironment(new SurrogateRegistration);

// One accessor and the simulator it talks to, in-process or in the
// surrogate.
struct Side {
    const char* name;
    OrvComPtr<IOrvEventLog> log;
    OrvComPtr<IOrvSimControl> control;

    std::optional<std::wstring> ErrorText() const { return ErrorTextOf(log.get()); }
};

Side InProcess() {
    Side side{"in-process", NewAccessor(), {}};
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IOrvSimControl, side.control.put_void()));
    return side;
}

// The simulator's control interface is asked for after Init, when the
// simulator is loaded in the component's surrogate.
Side InSurrogate(const std::wstring& url) {
    Side side{"surrogate", {}, {}};
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_OrvEventLog, nullptr, CLSCTX_LOCAL_SERVER,
                                     IID_IOrvEventLog, side.log.put_void()));
    if (!side.log) return side;
    OrvBstr text = Bstr(url);
    EXPECT_EQ(S_OK, side.log->Init(text.get()));
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_LOCAL_SERVER,
                                     IID_IOrvSimControl, side.control.put_void()));
    return side;
}

std::wstring Describe(const RecordValue& r) {
    std::wstring text = std::to_wstring(r.type) + L" " + std::to_wstring(r.id) + L" " +
                        std::to_wstring(r.number) + L" #" + std::to_wstring(r.sequenceNumber) +
                        L" @" + std::to_wstring(r.time) + (r.hasArgumentBlock ? L" [" : L" -[");
    for (const ArgumentValue& a : r.arguments) {
        text += std::to_wstring(a.kind) + L":" + std::to_wstring(a.real) + L"/" +
                std::to_wstring(a.integer) + L"/" + (a.nullText ? L"(null)" : a.text) + L" ";
    }
    return text + L"]";
}

// RemNext in batches of up to `batch` records, each freed as a client must.
std::vector<std::wstring> ReadAll(IEnumEvents* events, ULONG batch) {
    std::vector<std::wstring> texts;
    std::vector<OrvElogMsg> records(batch);
    for (;;) {
        ULONG fetched = 0;
        const HRESULT hr = events->RemNext(batch, records.data(), &fetched);
        for (ULONG i = 0; i < fetched; ++i) {
            texts.push_back(Describe(ValueOf(records[i])));
            FreeRecordCopy(records[i]);
        }
        if (hr != S_OK) break;
    }
    return texts;
}

// Everything the two sides answered for one step, as one text each.
class Transcript {
public:
    void Add(const std::string& step, HRESULT hr, const std::wstring& detail = L"") {
        char code[16];
        std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(hr));
        lines_.push_back(step + " -> " + code + " " + Narrow(detail));
    }
    void AddError(const Side& side) {
        lines_.push_back("  error text: " + Narrow(side.ErrorText().value_or(L"(null)")));
    }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// Every operation of the three interfaces, synchronous, the faults of the
// controller and of the caller included, on a log whose events the test
// posts itself (the default history's stamps are the moment of creation).
Transcript Drive(Side& side, const std::wstring& url) {
    Transcript t;
    OrvBstr good = Bstr(url);
    OrvBstr bad = Bstr(L"no url");
    t.Add("Init bad", side.log->Init(bad.get()));
    t.AddError(side);
    t.Add("Init", side.log->Init(good.get()));
    t.Add("ClearLog", side.log->ClearLog(nullptr));
    std::vector<VARIANT> args = {simtest::FloatArg(2.5f), simtest::LongArg(-7),
                                 simtest::StringArg(L"two words\t\"quoted\"")};
    for (ULONG i = 0; i < 25; ++i) {
        std::vector<VARIANT> these;
        for (ULONG k = 0; k < i % 4; ++k) {
            these.push_back(k == 0 ? simtest::FloatArg(0.5f * i)
                            : k == 1 ? simtest::LongArg(static_cast<LONG>(i) - 12)
                                     : simtest::StringArg(L"arg " + std::to_wstring(i) + L" \x00e9"));
        }
        ULONG seq = 0;
        EXPECT_EQ(S_OK, side.control->PostEvent(good.get(), static_cast<OrvElogType>(1 + i % 3), i,
                                                10000 + i, 1000000000 + i,
                                                static_cast<ULONG>(these.size()),
                                                these.empty() ? nullptr : these.data(), &seq));
        for (VARIANT& v : these) VariantClear(&v);
    }
    for (VARIANT& v : args) VariantClear(&v);

    LONG count = -1;
    HRESULT hr = side.log->GetNumberOfEvents(nullptr, &count);
    t.Add("GetNumberOfEvents", hr, std::to_wstring(count));
    LONG size = -1;
    hr = side.log->GetLogBufferSize(nullptr, &size);
    t.Add("GetLogBufferSize", hr, std::to_wstring(size));
    for (OrvEventLogRetrievalMode mode : {EventLogRetrievalMode_FIFO, EventLogRetrievalMode_LIFO}) {
        OrvRetrievalParams batch = {};
        do {
            batch.noOfElts = 7;
            OrvComPtr<IEnumEvents> events;
            const HRESULT hr = side.log->GetEnumEvents2(nullptr, mode, &batch, events.put());
            t.Add("GetEnumEvents2 " + std::to_string(mode), hr,
                  std::to_wstring(batch.mark) + L" " + std::to_wstring(batch.noOfElts) + L" " +
                      std::to_wstring(batch.bLast));
            if (FAILED(hr) || !events) break;
            for (const std::wstring& r : ReadAll(events.get(), 3)) t.Add("  record", S_OK, r);
        } while (!batch.bLast);
    }
    OrvComPtr<IEnumEvents> none;
    t.Add("GetEnumEvents null record", side.log->GetEnumEvents(nullptr, nullptr, none.put()));
    t.AddError(side);
    OrvRetrievalParams wrongMode = {};
    t.Add("GetEnumEvents2 mode 7",
          side.log->GetEnumEvents2(nullptr, static_cast<OrvEventLogRetrievalMode>(7), &wrongMode,
                                   none.put()));
    t.AddError(side);

    BstrVariant scalar(L"-NoOfEvents 42");
    LONG unpacked = 0;
    hr = side.log->UnpackNumberOfEvents(scalar.get(), &unpacked);
    t.Add("UnpackNumberOfEvents", hr, std::to_wstring(unpacked));
    BstrVariant garbage(L"-NoOfEvents x");
    t.Add("UnpackNumberOfEvents bad", side.log->UnpackNumberOfEvents(garbage.get(), &unpacked));
    t.AddError(side);
    BstrVariant sequence(L"-SeqNo 4000000000");
    ULONG seqNr = 0;
    hr = side.log->UnpackSequenceNumber(sequence.get(), &seqNr);
    t.Add("UnpackSequenceNumber", hr, std::to_wstring(seqNr));
    BstrVariant reply(L"-NoMess,All 1,1\t-Type \"Error\" -SQN 9 -Domain 2 -Number 3 "
                      L"-TimeStamp 1000 -paramType S F -params \"x y\" \"1.5\"\t");
    OrvRetrievalParams replyParams = {};
    OrvComPtr<IEnumEvents> replyEvents;
    hr = side.log->UnpackEnumEvents(reply.get(), &replyParams, replyEvents.put());
    t.Add("UnpackEnumEvents", hr,
          std::to_wstring(replyParams.mark) + L" " + std::to_wstring(replyParams.noOfElts) + L" " +
              std::to_wstring(replyParams.bLast));
    if (replyEvents) {
        for (const std::wstring& r : ReadAll(replyEvents.get(), 4)) t.Add("  record", S_OK, r);
    }

    OrvBstr item = Bstr(L"NoOfEvents");
    OrvBstr says = Bstr(L"the controller says no");
    side.control->InjectFault(good.get(), item.get(), OrvSimFault_MethodFails, E_ACCESSDENIED,
                              says.get(), 1);
    t.Add("GetNumberOfEvents failing", side.log->GetNumberOfEvents(nullptr, &count));
    t.AddError(side);
    side.control->InjectFault(good.get(), item.get(), OrvSimFault_ReplyFails, E_UNEXPECTED,
                              says.get(), 1);
    t.Add("GetNumberOfEvents failing reply", side.log->GetNumberOfEvents(nullptr, &count));
    t.AddError(side);

    OrvComPtr<IOrvHelperBase> helperBase;
    EXPECT_EQ(S_OK, side.log.As(IID_IOrvHelperBase, &helperBase));
    BstrVariant own(L"set by the client");
    t.Add("SetLastErrorInfo", helperBase->SetLastErrorInfo(own.get()));
    OrvBstr text;
    hr = helperBase->GetLastErrorInfo(text.put());
    t.Add("GetLastErrorInfo", hr,
          text.get() ? std::wstring(text.get(), SysStringLen(text.get())) : L"(null)");
    ULONG held = 0, next = 0;
    t.Add("ClearAllLogs", side.log->ClearAllLogs(nullptr));
    hr = side.control->GetLogState(good.get(), &held, nullptr, nullptr, &next);
    t.Add("GetLogState after", hr, std::to_wstring(held) + L" " + std::to_wstring(next));
    hr = side.log->GetNumberOfEvents(nullptr, &count);
    t.Add("GetNumberOfEvents after", hr, std::to_wstring(count));
    return t;
}

class Surrogate : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(S_OK, OrvRegisterControllerSim(&cookie_));
    }
    void TearDown() override { EXPECT_EQ(S_OK, OrvRevokeControllerSim(cookie_)); }

private:
    ComThread com_;
    DWORD cookie_ = 0;
};

TEST_F(Surrogate, ServesTheThirtyTwoBitClassWithoutItsInternalInterface) {
    // Nothing of the component is registered for 64-bit in-process use.
    OrvComPtr<IOrvEventLog> inproc;
    EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_OrvEventLog, nullptr,
                                                    CLSCTX_INPROC_SERVER, IID_IOrvEventLog,
                                                    inproc.put_void()));
    Side side = InSurrogate(L"/plc/EVENTLOGS/identity");
    ASSERT_TRUE(side.log && side.control);
    OrvComPtr<IUnknown> identity, viaSubscribe, other;
    ASSERT_EQ(S_OK, side.log.As(IID_IUnknown, &identity));
    OrvComPtr<IOrvSubscribe> subscribe;
    ASSERT_EQ(S_OK, side.log.As(IID_IOrvSubscribe, &subscribe));
    ASSERT_EQ(S_OK, subscribe.As(IID_IUnknown, &viaSubscribe));
    EXPECT_EQ(identity.get(), viaSubscribe.get());
    EXPECT_EQ(E_NOINTERFACE, side.log.As(IID_IOrvBase, &other));

    OrvRetrievalParams batch = {};
    batch.noOfElts = 2;
    OrvComPtr<IEnumEvents> events;
    ASSERT_EQ(S_OK, side.log->GetEnumEvents(nullptr, &batch, events.put()));
    ASSERT_TRUE(events);
    // The enumerator's in-place view has no proxy: it stays in-process.
    EXPECT_EQ(E_NOINTERFACE, events.As(IID_IOrvEnumInternal, &other));
    OrvComPtr<IEnumEvents> clone;
    ASSERT_EQ(S_OK, events->Clone(clone.put()));
    EXPECT_EQ(S_OK, clone->Skip(1));
    EXPECT_EQ(2u, ReadAll(events.get(), 5).size());
    EXPECT_EQ(1u, ReadAll(clone.get(), 5).size());
    EXPECT_EQ(S_OK, clone->Reset());
    EXPECT_EQ(2u, ReadAll(clone.get(), 1).size());
}

TEST_F(Surrogate, EveryOperationAnswersAsInProcess) {
    const std::wstring url = L"/plc/EVENTLOGS/every";
    Side local = InProcess();
    Side remote = InSurrogate(url);
    ASSERT_TRUE(local.log && local.control && remote.log && remote.control);
    const Transcript expected = Drive(local, url);
    const Transcript got = Drive(remote, url);
    ASSERT_EQ(expected.Lines().size(), got.Lines().size());
    for (size_t i = 0; i < got.Lines().size(); ++i) {
        EXPECT_EQ(expected.Lines()[i], got.Lines()[i]) << "step " << i;
    }
    // The records really travelled: 25 posted, read FIFO and LIFO.
    size_t records = 0;
    for (const std::string& line : got.Lines()) records += line.rfind("  record", 0) == 0;
    EXPECT_EQ(25u * 2 + 1, records);
}

TEST_F(Surrogate, AsynchronousResultsReachTheClientsCallback) {
    const std::wstring url = L"/plc/EVENTLOGS/async";
    OrvComPtr<RecordingCallback> callback = RecordingCallback::Create();
    {
        Side remote = InSurrogate(url);
        ASSERT_TRUE(remote.log);
        GUID iid = IID_IOrvEventCallback;
        OrvInParams rip = {&iid, static_cast<IOrvEventCallback*>(callback.get()), Async, 5000, 77, 0, 0};
        LONG count = -1;
        ASSERT_EQ(S_OK, remote.log->GetNumberOfEvents(&rip, &count));
        rip.userDef = 78;
        OrvRetrievalParams batch = {};
        batch.noOfElts = 4;
        OrvComPtr<IEnumEvents> none;
        ASSERT_EQ(S_OK, remote.log->GetEnumEvents(&rip, &batch, none.put()));
        ASSERT_TRUE(WaitFor([&] { return callback->Results().size() == 2; }));
        const std::vector<ReceivedResult> results = callback->Results();
        for (const ReceivedResult& result : results) {
            ASSERT_EQ(S_OK, result.hr);
            ASSERT_EQ(VT_BSTR, result.vt);
            BstrVariant data(result.text);
            if (result.userDef == 77) {
                LONG unpacked = -1;
                EXPECT_EQ(S_OK, remote.log->UnpackNumberOfEvents(data.get(), &unpacked));
                EXPECT_EQ(300, unpacked);
            } else {
                EXPECT_EQ(78u, result.userDef);
                OrvRetrievalParams unpacked = {};
                OrvComPtr<IEnumEvents> events;
                ASSERT_EQ(S_OK, remote.log->UnpackEnumEvents(data.get(), &unpacked, events.put()));
                EXPECT_EQ(4, unpacked.noOfElts);
                EXPECT_EQ(4u, ReadAll(events.get(), 10).size());
            }
        }
        // A callback that names another interface fails in the client's own
        // process, before the call leaves it: the callback has no such one.
        GUID sinkIid = IID_IOrvEventSink;
        rip.riid = &sinkIid;
        EXPECT_EQ(E_NOINTERFACE, remote.log->GetNumberOfEvents(&rip, &count));
    }
    // Every reference that crossed to the surrogate has come back.
    EXPECT_TRUE(WaitFor([&] { return callback->References() == 1; })) << callback->References();
}

TEST_F(Surrogate, SubscriptionEventsReachTheClientsSink) {
    const std::wstring url = L"/plc/EVENTLOGS/subscribed";
    OrvComPtr<simtest::RecordingSink> sink = simtest::RecordingSink::Create();
    {
        Side remote = InSurrogate(url);
        ASSERT_TRUE(remote.log && remote.control);
        OrvComPtr<IOrvSubscribe> subscribe;
        ASSERT_EQ(S_OK, remote.log.As(IID_IOrvSubscribe, &subscribe));
        GUID iid = IID_IOrvEventSink;
        OrvEventParams params = {&iid, static_cast<IOrvEventSink*>(sink.get()), NewEventAllLogs, 0,
                                 31, data};
        ULONG cookie = 0;
        ASSERT_EQ(S_OK, subscribe->Subscribe(nullptr, &params, &cookie));
        EXPECT_NE(0u, cookie);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(S_OK, simtest::Post(remote.control.get(), url));
            ASSERT_TRUE(WaitFor([&] { return sink->Events().size() == static_cast<size_t>(i + 1); }));
        }
        const std::vector<simtest::ReceivedEvent> events = sink->Events();
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(S_OK, events[i].hr);
            EXPECT_EQ(31u, events[i].userDef);
            EXPECT_EQ(L"-ChangeCount 1 -Url " + url + L" -SeqNo " + std::to_wstring(301 + i),
                      events[i].text);
        }
        EXPECT_EQ(S_OK, subscribe->Unsubscribe(nullptr, cookie));
        EXPECT_EQ(1, sink->References());
        ASSERT_EQ(S_OK, simtest::Post(remote.control.get(), url));
        ASSERT_EQ(S_OK, remote.control->WaitUntilIdle(simtest::kSettleMs));
        EXPECT_EQ(3u, sink->Events().size());
    }
    EXPECT_EQ(1, sink->References());
}

TEST_F(Surrogate, NoReferenceStaysInTheSurrogateAfterTheLastRelease) {
    const std::wstring url = L"/plc/EVENTLOGS/released";
    {
        Side remote = InSurrogate(url);
        ASSERT_TRUE(remote.control);
        ASSERT_EQ(S_OK, simtest::Post(remote.control.get(), url));
        OrvRetrievalParams batch = {};
        batch.noOfElts = 3;
        OrvComPtr<IEnumEvents> events;
        ASSERT_EQ(S_OK, remote.log->GetEnumEvents(nullptr, &batch, events.put()));
        ULONG count = 0;
        OrvBstr text = Bstr(url);
        ASSERT_EQ(S_OK, remote.control->GetLogState(text.get(), &count, nullptr, nullptr, nullptr));
        EXPECT_EQ(301u, count);
    }
    // The accessor, its enumerator and the control are gone in the
    // surrogate too: the simulator's state ended with its last object, so a
    // new accessor finds the log as new, with its default history alone.
    Side again = InSurrogate(url);
    ASSERT_TRUE(again.log);
    LONG count = -1;
    ASSERT_EQ(S_OK, again.log->GetNumberOfEvents(nullptr, &count));
    EXPECT_EQ(300, count);
}

// The client half of the next test, run as a child process: subscribes and
// ends without a word, leaving its subscription behind.
TEST_F(Surrogate, DISABLED_ChildSubscribesAndDies) {
    Side remote = InSurrogate(L"/plc/EVENTLOGS/orphan");
    OrvComPtr<simtest::RecordingSink> sink = simtest::RecordingSink::Create();
    GUID iid = IID_IOrvEventSink;
    OrvEventParams params = {&iid, static_cast<IOrvEventSink*>(sink.get()), NewEventAllLogs, 0, 1, data};
    ULONG cookie = 0;
    if (remote.log) {
        OrvComPtr<IOrvSubscribe> subscribe;
        remote.log.As(IID_IOrvSubscribe, &subscribe);
        if (subscribe && subscribe->Subscribe(nullptr, &params, &cookie) == S_OK) {
            std::printf("subscribed\n");
            std::fflush(stdout);
        }
    }
    TerminateProcess(GetCurrentProcess(), 9);
}

TEST_F(Surrogate, AClientThatDiesWhileSubscribedLeavesTheOthersServed) {
    const std::wstring url = L"/plc/EVENTLOGS/orphan";
    Side remote = InSurrogate(url);
    ASSERT_TRUE(remote.log && remote.control);
    OrvComPtr<simtest::RecordingSink> sink = simtest::RecordingSink::Create();
    OrvComPtr<IOrvSubscribe> subscribe;
    ASSERT_EQ(S_OK, remote.log.As(IID_IOrvSubscribe, &subscribe));
    GUID iid = IID_IOrvEventSink;
    OrvEventParams params = {&iid, static_cast<IOrvEventSink*>(sink.get()), NewEventAllLogs, 0, 2, data};
    ULONG cookie = 0;
    ASSERT_EQ(S_OK, subscribe->Subscribe(nullptr, &params, &cookie));

    const orvlogtest::ProcessResult child = orvlogtest::RunProcess(
        Narrow(ProgramFile()), {"--gtest_also_run_disabled_tests",
                                "--gtest_filter=Surrogate.DISABLED_ChildSubscribesAndDies"});
    ASSERT_NE(std::string::npos, child.out.find("subscribed")) << child.out << child.err;
    EXPECT_EQ(9, child.status);

    // The surrogate goes on serving this client: its events keep coming,
    // while the dead client's sink fails and its subscription is dropped.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(S_OK, simtest::Post(remote.control.get(), url));
        ASSERT_TRUE(WaitFor([&] { return sink->Events().size() == static_cast<size_t>(i + 1); }));
    }
    LONG count = -1;
    EXPECT_EQ(S_OK, remote.log->GetNumberOfEvents(nullptr, &count));
    EXPECT_EQ(303, count);
    EXPECT_EQ(S_OK, subscribe->Unsubscribe(nullptr, cookie));
}

// What RemNext hands over through the proxy is the client's, made by its
// own task allocator, and the client's frees give back all of it: the
// block of each record's arguments and each string.
TEST_F(Surrogate, TheRecordsOfRemNextAreTheClientsAndItsFreesGiveBackAll) {
    static orvrel::FailingMallocSpy spy;
    ASSERT_EQ(S_OK, orvrel::FailingMallocSpy::Register(&spy));
    struct Revoke {
        ~Revoke() { orvrel::FailingMallocSpy::Revoke(); }
    } revoke;
    Side remote = InSurrogate(L"/plc/EVENTLOGS/frees");
    ASSERT_TRUE(remote.log);
    OrvRetrievalParams params = {};
    params.noOfElts = 40;
    OrvComPtr<IEnumEvents> batch;
    ASSERT_EQ(S_OK, remote.log->GetEnumEvents2(nullptr, EventLogRetrievalMode_LIFO, &params,
                                               batch.put()));
    OrvElogMsg records[40] = {};
    ULONG fetched = 0;
    spy.Arm(0);  // count, fail nothing
    const HRESULT hr = batch->RemNext(40, records, &fetched);
    spy.Disarm();
    ASSERT_EQ(S_OK, hr);
    ASSERT_EQ(40u, fetched);
    std::size_t blocks = 0;
    for (const OrvElogMsg& record : records) {
        if (record.arguments) ++blocks;
        for (ULONG i = 0; i < record.noArgs; ++i) {
            if (record.arguments[i].msgDef == ElogStr && record.arguments[i].theArg.argStr) ++blocks;
        }
    }
    ASSERT_GT(blocks, 0u);
    EXPECT_EQ(blocks, spy.LiveBlocks()) << "blocks the client got from RemNext";
    for (OrvElogMsg& record : records) OrvFreeElogMsgContents(record);
    EXPECT_EQ(0u, spy.LiveBlocks()) << "blocks left after the client freed every record";
}

// orvlog of this build, as a user runs it on a machine with only the 32-bit
// servers: without the option it cannot bind in its own process and says
// that it falls back to the surrogate; with --out-of-process it goes there
// at once, silently. Either way the answers are the component's.
TEST_F(Surrogate, OrvlogUsesTheSurrogateWhenTheComponentCannotRunInItsProcess) {
    const std::string orvlog = Narrow(ProgramFolder() + L"orvlog.exe");
    struct Case {
        std::vector<std::string> args;
        bool notice;
    };
    const Case cases[] = {
        {{"/plc/EVENTLOGS/orvlog", "count"}, true},
        {{"/plc/EVENTLOGS/orvlog", "count", "--out-of-process"}, false},
        {{"/plc/EVENTLOGS/orvlog", "list", "--lifo", "--max", "2", "--format", "csv",
          "--no-header", "--out-of-process"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + (c.notice ? " (falling back)" : " (--out-of-process)"));
        const orvlogtest::ProcessResult run =
            orvlogtest::RunProcess(orvlog, c.args, std::chrono::seconds(60));
        EXPECT_EQ(0, run.status) << run.out << run.err;
        const std::string notice = "through the DLL surrogate";
        EXPECT_EQ(c.notice, run.err.find(notice) != std::string::npos) << run.err;
        if (c.args[1] == "count") {
            EXPECT_EQ("300\n", run.out);
        } else {
            // Newest first: the history's last two events, read with RemNext
            // (the enumerator in the surrogate hands out copies only).
            ASSERT_EQ(2, std::count(run.out.begin(), run.out.end(), '\n')) << run.out;
            EXPECT_NE(std::string::npos, run.out.find(",300,")) << run.out;
            EXPECT_NE(std::string::npos, run.out.find(",299,")) << run.out;
        }
    }
}

// What "follow --simulate ... --count <count> --format csv --no-header"
// printed of a log that the simulator made for it: count events with
// consecutive sequence numbers (the third field) that continue after the
// newest event of the default history, and the last of them named at the
// end. Events of another simulator's log would carry other numbers. Its
// standard error holds that line alone, after the notice of the fallback
// to the surrogate where orvlog had to fall back: the history it started
// after is nothing to warn about.
void ExpectFollowedEvents(const orvlogtest::ProcessResult& run, std::size_t count,
                          bool fallbackNotice) {
    constexpr unsigned long kNewestAtStart = 300;
    std::vector<unsigned long> sequences;
    std::size_t start = 0;
    for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = run.out.substr(start, end - start);
        const std::size_t first = line.find(',');
        const std::size_t second = line.find(',', first + 1);
        sequences.push_back(std::stoul(line.substr(second + 1)));
    }
    ASSERT_EQ(count, sequences.size()) << run.out << run.err;
    EXPECT_GT(sequences.front(), kNewestAtStart) << run.out;
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(sequences.front() + i, sequences[i]);

    const std::vector<std::string> errLines = orvlogtest::Lines(run.err);
    ASSERT_EQ(fallbackNotice ? 2u : 1u, errLines.size()) << run.err;
    if (fallbackNotice) {
        const std::string& notice = errLines.front();
        const std::string ending = "; using it out of process, through the DLL surrogate";
        EXPECT_EQ(0u, notice.find("orvlog: the component could not run in orvlog's process ("))
            << notice;
        EXPECT_TRUE(notice.size() > ending.size() &&
                    notice.compare(notice.size() - ending.size(), ending.size(), ending) == 0)
            << notice;
    }
    EXPECT_EQ("orvlog: last event " + std::to_string(sequences.back()), errLines.back());
}

// follow --simulate, with the component in the surrogate: the generator runs
// in the simulator beside it (reached through OrvControllerSimPS.dll), so
// the events it posts are the ones that orvlog follows.
TEST_F(Surrogate, OrvlogFollowSimulatedEventsThroughTheSurrogate) {
    const orvlogtest::ProcessResult run = orvlogtest::RunProcess(
        Narrow(ProgramFolder() + L"orvlog.exe"),
        {"/plc/EVENTLOGS/simulated", "follow", "--simulate", "20", "--count", "3", "--for", "30",
         "--format", "csv", "--no-header", "--out-of-process"},
        std::chrono::seconds(60));
    EXPECT_EQ(0, run.status) << run.out << run.err;
    ExpectFollowedEvents(run, 3, false);

    // Without the simulator's 64-bit proxies orvlog cannot reach it there,
    // and says so rather than follow a log that nothing posts to.
    const std::string proxies = Narrow(ProgramFolder() + L"OrvControllerSimPS.dll");
    ASSERT_EQ(0, RunRegsvr32(false, {"/s", "/u", proxies}));
    const orvlogtest::ProcessResult unreachable = orvlogtest::RunProcess(
        Narrow(ProgramFolder() + L"orvlog.exe"),
        {"/plc/EVENTLOGS/simulated", "follow", "--simulate", "20", "--count", "3", "--for", "30",
         "--out-of-process"},
        std::chrono::seconds(60));
    EXPECT_EQ(0, RunRegsvr32(false, {"/s", proxies}));
    EXPECT_NE(0, unreachable.status);
    EXPECT_EQ("", unreachable.out);
    EXPECT_NE(std::string::npos,
              unreachable.err.find("cannot be reached: its control interface needs "
                                   "OrvControllerSimPS.dll, registered for both architectures"))
        << unreachable.err;
}

// The 64-bit component registered beside the 32-bit one, but the connection
// component only for 32-bit: the accessor in this process finds the
// simulator only in the surrogate, where its interfaces have no proxy.
// Init fails as the creation did and says what is missing;
// orvlog then uses the 32-bit component through the surrogate, and says so.
TEST(SurrogateConnection, OnlyAThirtyTwoBitConnectionComponentFailsInitAndOrvlogFallsBack) {
    ComThread com;
    struct Registered64 {
        Registered64() { EXPECT_EQ(0, Regsvr32(false, {ProgramFolder() + L"OrvEventLog.dll"})); }
        ~Registered64() {
            RunRegsvr32(false, {"/s", "/u", Narrow(ProgramFolder() + L"OrvEventLog.dll")});
        }
    } registered;
    OrvComPtr<IOrvEventLog> log;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_OrvEventLog, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IOrvEventLog, log.put_void()));
    OrvBstr url = Bstr(L"/plc/EVENTLOGS/fallback");
    EXPECT_EQ(E_NOINTERFACE, log->Init(url.get()));
    const std::wstring text = ErrorTextOf(log.get()).value_or(L"(null)");
    EXPECT_EQ(0u, text.find(L" COrvEventLog::Init - Failed connect to controller (the connection "
                            L"component is registered only out of process, for another processor "
                            L"architecture, and its interfaces have no proxy):OrvEventLogImpl.cpp["))
        << Narrow(text);

    const std::string orvlog = Narrow(ProgramFolder() + L"orvlog.exe");
    const orvlogtest::ProcessResult count =
        orvlogtest::RunProcess(orvlog, {"/plc/EVENTLOGS/fallback", "count"}, std::chrono::seconds(60));
    EXPECT_EQ(0, count.status) << count.out << count.err;
    EXPECT_EQ("300\n", count.out);
    EXPECT_NE(std::string::npos, count.err.find("(Init: ")) << count.err;
    EXPECT_NE(std::string::npos, count.err.find("through the DLL surrogate")) << count.err;

    const orvlogtest::ProcessResult follow = orvlogtest::RunProcess(
        orvlog, {"/plc/EVENTLOGS/fallback", "follow", "--simulate", "20", "--count", "2", "--for",
                 "30", "--format", "csv", "--no-header"},
        std::chrono::seconds(60));
    EXPECT_EQ(0, follow.status) << follow.out << follow.err;
    ExpectFollowedEvents(follow, 2, true);

    // Removing the 64-bit component leaves the 32-bit one whole, the
    // application id both share included: orvlog still reaches it.
    ASSERT_EQ(0, RunRegsvr32(false, {"/s", "/u", Narrow(ProgramFolder() + L"OrvEventLog.dll")}));
    const orvlogtest::ProcessResult after =
        orvlogtest::RunProcess(orvlog, {"/plc/EVENTLOGS/fallback", "count"}, std::chrono::seconds(60));
    EXPECT_EQ(0, after.status) << after.out << after.err;
    EXPECT_EQ("300\n", after.out);
}

// Last of all: it ends the surrogate.
TEST_F(Surrogate, AKilledSurrogateGivesTheClientAnRpcErrorInTime) {
    const std::vector<DWORD> before = Surrogates();
    Side remote = InSurrogate(L"/plc/EVENTLOGS/killed");
    ASSERT_TRUE(remote.log);
    // Wine starts a surrogate for each activation: this client's is the new one.
    std::vector<DWORD> started;
    for (DWORD id : Surrogates()) {
        if (std::find(before.begin(), before.end(), id) == before.end()) started.push_back(id);
    }
    ASSERT_EQ(1u, started.size());
    const OwnedHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, started[0]));
    ASSERT_NE(nullptr, process.get());
    ASSERT_TRUE(TerminateProcess(process.get(), 1));
    WaitForSingleObject(process.get(), 10000);

    OrvInParams rip = {nullptr, nullptr, Sync, 2000, 0, 0, 0};
    const auto start = std::chrono::steady_clock::now();
    LONG count = -1;
    const HRESULT hr = remote.log->GetNumberOfEvents(&rip, &count);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), hr) << std::hex << hr;
    EXPECT_LT(took, std::chrono::milliseconds(rip.timeOut));
    std::printf("surrogate killed: the call returned 0x%08lX after %lld ms\n",
                static_cast<unsigned long>(hr),
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

}  // namespace
