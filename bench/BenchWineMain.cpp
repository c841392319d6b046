// orv_bench_wine: the end-to-end figure under Wine. A client reads 100,000
// events from the registered controller simulator through the registered
// component, as any client would: CoCreateInstance, Init, and FIFO batches
// of 1,000 read with RemNext and freed. Beside the whole, the same batches
// once more split in two: the simulator's part (its helper answering the
// same "Log" requests, which formats each reply text from the records it
// holds) and the accessor's part (UnpackEnumEvents on those very replies,
// RemNext and the frees). Then the two parts once more, with the heap
// imports of the component and of this client timed call by call: the share
// of the platform's heap in the accessor's part.
//
// With --in-place it reads instead the log that the simulator makes from its
// settings (ORVSIM_HISTORY events of its history series, as orvlog's log),
// through the path orvlog takes in the component's process: FIFO batches of
// 1,000 read where they stand through IOrvEnumInternal::GetElems, every
// field and argument looked at; no copies.
//
// With --accessor-alone it fetches the replies of the FIFO batches once and
// then unpacks, copies and frees them passes times over, as the accessor's
// part does, and prints the least and the median pass: a run with nothing
// of the simulator in it, for a profiler.
//
//   orv_bench_wine [events]             (default 100000; both servers registered)
//   orv_bench_wine --in-place [events]
//   orv_bench_wine --accessor-alone [events] [passes]   (default 100000 and 50)
#include "bench/BenchClock.h"
#include "bench/BenchFailure.h"
#include "bench/BenchInPlace.h"
#include "bench/BenchPlatformHeapTimer.h"
#include "bench/BenchReplies.h"
#include "connection/OrvReplyRecord.h"
#include "OrvHolders.h"
#include "OrvEventLog.h"
#include "platform/OrvBoundedFormat.h"
#include "simulator/IOrvSimControl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using orvbench::Now;
using orvbench::Seconds;

constexpr LONG kBatch = 1000;
constexpr int kRounds = 5;
const OLECHAR kUrl[] = L"/BENCH/EVENTLOGS/Main";

int Fail(const char* what, HRESULT hr) { return orvbench::Fail("orv_bench_wine", what, hr); }

// Frees what RemNext handed out, as a client must.
void FreeCopies(std::vector<OrvElogMsg>& copies, ULONG count) {
    for (ULONG i = 0; i < count; ++i) OrvFreeElogMsgContents(copies[i]);
}

// Posts the benchmark series into the log: the simulator's own events with
// 0 to 5 arguments.
HRESULT FillLog(IOrvSimControl* control, BSTR url, ULONG events) {
    HRESULT hr = control->SetCapacity(url, events);
    if (FAILED(hr)) return hr;
    for (ULONG i = 0; i < events; ++i) {
        const orvsim::Event event = orvbench::BenchEvent(i);
        VARIANT args[orvsim::kMaxArguments];
        const ULONG count = static_cast<ULONG>(event.arguments.size());
        for (ULONG a = 0; a < count; ++a) {
            const orvsim::Argument& argument = event.arguments[a];
            VariantInit(&args[a]);
            if (argument.kind == ElogFloat) {
                args[a].vt = VT_R4;
                args[a].fltVal = argument.floatValue;
            } else if (argument.kind == ElogLong) {
                args[a].vt = VT_I4;
                args[a].lVal = argument.longValue;
            } else {
                args[a].vt = VT_BSTR;
                args[a].bstrVal = SysAllocString(argument.text.c_str());
            }
        }
        hr = control->PostEvent(url, event.type, event.domain, event.number, event.timeStamp, count,
                                args, nullptr);
        for (ULONG a = 0; a < count; ++a) VariantClear(&args[a]);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

struct Round {
    double whole = 0, simulator = 0, accessor = 0;
    ULONG events = 0;
    ULONG strings = 0;  // string arguments among the events
};

// Whether a batch read after mark holds the events that follow it without a
// gap; the first batch (mark 0) starts at the oldest event, whichever it is.
bool FollowsMark(const std::vector<OrvElogMsg>& copies, ULONG fetched, ULONG mark) {
    const ULONG first = mark == 0 && fetched > 0 ? copies[0].sequenceNumber : mark + 1;
    for (ULONG i = 0; i < fetched; ++i) {
        if (copies[i].sequenceNumber != first + i) return false;
    }
    return true;
}

// One read of the whole log through the accessor; the marks of the batches
// are kept for the split.
HRESULT ReadThroughAccessor(IOrvEventLog* log, ULONG events, std::vector<ULONG>* marks,
                            Round* round) {
    std::vector<OrvElogMsg> copies(kBatch);
    OrvRetrievalParams params = {};
    marks->clear();
    const LARGE_INTEGER start = Now();
    while (round->events < events) {
        marks->push_back(params.mark);
        params.noOfElts = kBatch;
        OrvComPtr<IEnumEvents> enumerator;
        HRESULT hr = log->GetEnumEvents2(nullptr, EventLogRetrievalMode_FIFO, &params,
                                         enumerator.put());
        if (FAILED(hr)) return hr;
        const ULONG mark = marks->back();
        ULONG fetched = 0;
        hr = enumerator->RemNext(kBatch, copies.data(), &fetched);
        if (FAILED(hr)) return hr;
        const bool whole =
            fetched == static_cast<ULONG>(params.noOfElts) && FollowsMark(copies, fetched, mark);
        FreeCopies(copies, fetched);
        if (!whole) return E_UNEXPECTED;
        round->events += fetched;
        if (fetched == 0 || params.bLast) break;
    }
    round->whole = Seconds(start, Now());
    return round->events == events ? S_OK : E_UNEXPECTED;
}

// The same requests straight to the simulator's helper, each reply then
// unpacked by the accessor at once, as GetEnumEvents2 does it: the two parts
// are timed apart, batch by batch, with the reply as fresh in the caches as
// in the whole. With heap, what the heap calls of the accessor's part took
// is added to it.
HRESULT ReadInTwoParts(IOrvHelper* helper, IOrvEventLog* log, BSTR url,
                       const std::vector<ULONG>& marks, Round* round,
                       orvbench::platform_heap::Figures* heap = nullptr) {
    OrvBstr verb = OrvBstr::Copy(L"GET");
    OrvBstr item = OrvBstr::Copy(L"Log");
    std::vector<OrvElogMsg> copies(kBatch);
    ULONG read = 0;
    for (ULONG mark : marks) {
        OLECHAR text[80];
        if (orv::FormatBounded(text, 80, L"-GTSeqNo %lu -MaxNoMess %ld -Mode FIFO", mark,
                               kBatch) < 0) {
            return E_FAIL;
        }
        OrvBstr args = OrvBstr::Copy(text);
        OrvReplyRecord reply;
        const LARGE_INTEGER asked = Now();
        HRESULT hr = helper->Execute(nullptr, reply.get(), verb.get(), url, item.get(), args.get());
        const LARGE_INTEGER answered = Now();
        round->simulator += Seconds(asked, answered);
        const orvbench::platform_heap::Figures before =
            heap ? orvbench::platform_heap::Now() : orvbench::platform_heap::Figures{};
        if (SUCCEEDED(hr)) {
            OrvRetrievalParams params = {};
            OrvComPtr<IEnumEvents> enumerator;
            hr = log->UnpackEnumEvents(&reply->data, &params, enumerator.put());
            if (SUCCEEDED(hr)) {
                ULONG fetched = 0;
                hr = enumerator->RemNext(kBatch, copies.data(), &fetched);
                if (SUCCEEDED(hr)) {
                    if (fetched == 0 || fetched != static_cast<ULONG>(params.noOfElts) ||
                        !FollowsMark(copies, fetched, mark)) {
                        hr = E_UNEXPECTED;
                    }
                    for (ULONG i = 0; i < fetched; ++i) {
                        for (ULONG a = 0; copies[i].arguments && a < copies[i].noArgs; ++a) {
                            if (copies[i].arguments[a].msgDef == ElogStr) ++round->strings;
                        }
                    }
                    FreeCopies(copies, fetched);
                    read += fetched;
                }
            }
            enumerator.reset();
            round->accessor += Seconds(answered, Now());
        }
        if (heap) orvbench::platform_heap::AddSpan(heap, before, orvbench::platform_heap::Now());
        if (FAILED(hr)) return hr;
    }
    // The same events as the whole read: every batch of the marks, whole.
    return read == round->events ? S_OK : E_UNEXPECTED;
}

// The accessor's part alone, passes times over the replies of the batches
// after marks, fetched first: UnpackEnumEvents, RemNext and the frees, and
// every batch checked as in the rounds.
HRESULT MeasureAccessorAlone(IOrvHelper* helper, IOrvEventLog* log, BSTR url,
                             const std::vector<ULONG>& marks, ULONG events, int passes) {
    OrvBstr verb = OrvBstr::Copy(L"GET");
    OrvBstr item = OrvBstr::Copy(L"Log");
    std::vector<OrvReplyRecord> replies(marks.size());
    for (std::size_t k = 0; k < marks.size(); ++k) {
        OLECHAR text[80];
        if (orv::FormatBounded(text, 80, L"-GTSeqNo %lu -MaxNoMess %ld -Mode FIFO", marks[k],
                               kBatch) < 0) {
            return E_FAIL;
        }
        OrvBstr args = OrvBstr::Copy(text);
        HRESULT hr =
            helper->Execute(nullptr, replies[k].get(), verb.get(), url, item.get(), args.get());
        if (FAILED(hr)) return hr;
        if (FAILED(replies[k]->hr)) return replies[k]->hr;
    }
    std::vector<OrvElogMsg> copies(kBatch);
    std::vector<double> times;
    for (int pass = 0; pass < passes; ++pass) {
        ULONG read = 0;
        const LARGE_INTEGER start = Now();
        for (std::size_t k = 0; k < replies.size(); ++k) {
            OrvRetrievalParams params = {};
            OrvComPtr<IEnumEvents> enumerator;
            HRESULT hr = log->UnpackEnumEvents(&replies[k]->data, &params, enumerator.put());
            if (FAILED(hr)) return hr;
            ULONG fetched = 0;
            hr = enumerator->RemNext(kBatch, copies.data(), &fetched);
            if (FAILED(hr)) return hr;
            const bool whole = fetched != 0 && fetched == static_cast<ULONG>(params.noOfElts) &&
                               FollowsMark(copies, fetched, marks[k]);
            FreeCopies(copies, fetched);
            if (!whole) return E_UNEXPECTED;
            read += fetched;
        }
        times.push_back(Seconds(start, Now()));
        if (read != events) return E_UNEXPECTED;
    }
    std::sort(times.begin(), times.end());
    std::printf("The accessor's part alone: %lu events in FIFO batches of %ld, the same replies\n"
                "unpacked, copied and freed %d times over\n",
                static_cast<unsigned long>(events), kBatch, passes);
    std::printf("  %-52s %10.1f ms\n", "the least pass", times.front() * 1e3);
    std::printf("  %-52s %10.1f ms\n", "the median pass", times[times.size() / 2] * 1e3);
    return S_OK;
}

// The share of the platform's heap in the accessor's part: the two parts
// once more, kRounds times, with the heap imports of the component and of
// this client (its frees of the copies) timed call by call. The round of
// the median share is reported; beside it the accessor's part as measured
// without the timing, which says what the timing itself costs.
struct HeapFigures {
    double callsPerEvent, contractPerEvent, limit, share;
};

// Heap calls per event in the accessor's part at most this, or what the
// contract's copies alone take on a log with more string arguments.
constexpr double kMostHeapCallsPerEvent = 3.0;

// The exit status of a run whose figures are all there but miss a target.
constexpr int kTargetMissed = 4;

HRESULT ReportHeapShare(IOrvHelper* helper, IOrvEventLog* log, BSTR url,
                        const std::vector<ULONG>& marks, double untimedAccessor, ULONG read,
                        ULONG strings, HeapFigures* figures) {
    namespace heap = orvbench::platform_heap;
    const HMODULE modules[] = {GetModuleHandleW(L"OrvEventLog.dll"), GetModuleHandleW(nullptr)};
    int routed = 0;
    for (HMODULE module : modules) {
        if (module) routed += heap::Route(module);
    }
    struct Timed {
        double accessor = 0, heap = 0;
        heap::Figures figures;
    };
    std::vector<Timed> rounds(kRounds);
    const unsigned long long ticksAtStart = heap::Ticks();
    const LARGE_INTEGER start = Now();
    HRESULT hr = S_OK;
    for (Timed& timed : rounds) {
        Round round;
        round.events = read;
        hr = ReadInTwoParts(helper, log, url, marks, &round, &timed.figures);
        if (FAILED(hr)) break;
        timed.accessor = round.accessor;
    }
    const double ticksPerSecond =
        static_cast<double>(heap::Ticks() - ticksAtStart) / Seconds(start, Now());
    for (HMODULE module : modules) {
        if (module) heap::Unroute(module);
    }
    if (FAILED(hr)) return hr;

    // Each timed call reports the counter's own reads too; that is taken off.
    const double bias = heap::TicksOfAnEmptyBracket();
    auto seconds = [&](const heap::Figures& figures, int family) {
        return (static_cast<double>(figures.ticks[family]) -
                bias * static_cast<double>(figures.calls[family])) / ticksPerSecond;
    };
    for (Timed& timed : rounds) {
        for (int f = 0; f < heap::kFamilies; ++f) timed.heap += seconds(timed.figures, f);
    }
    std::sort(rounds.begin(), rounds.end(), [](const Timed& a, const Timed& b) {
        return a.heap / a.accessor < b.heap / b.accessor;
    });
    const Timed& median = rounds[rounds.size() / 2];
    unsigned long long calls = 0;
    for (int f = 0; f < heap::kFamilies; ++f) calls += median.figures.calls[f];

    std::printf("The platform's heap in the accessor's part: every heap import of OrvEventLog.dll\n"
                "and of this client timed (%d import slots), the round of the median share of %d\n",
                routed, kRounds);
    std::printf("  %-52s %10.1f ms   (untimed, above: %.1f ms)\n",
                "accessor, with the heap calls timed", median.accessor * 1e3,
                untimedAccessor * 1e3);
    std::printf("  %-52s %10.1f ms %12.2f calls/event  %5.1f %%\n", "the platform's heap",
                median.heap * 1e3, static_cast<double>(calls) / read,
                100.0 * median.heap / median.accessor);
    for (int f = 0; f < heap::kFamilies; ++f) {
        if (median.figures.calls[f] == 0) continue;
        std::printf("    %-50s %10.1f ms %12.2f calls/event  %5.1f %%\n",
                    heap::FamilyName(static_cast<heap::Family>(f)), seconds(median.figures, f) * 1e3,
                    static_cast<double>(median.figures.calls[f]) / read,
                    100.0 * seconds(median.figures, f) / median.accessor);
    }
    std::printf("  %-52s %10.1f ms %25s  %5.1f %%\n", "the rest: the component's own work",
                (median.accessor - median.heap) * 1e3, "",
                100.0 * (median.accessor - median.heap) / median.accessor);
    std::printf("  (time-stamp counter at %.0f MHz; %.1f ticks of its own taken off each call)\n",
                ticksPerSecond / 1e6, bias);

    // What the contract itself asks of these events: RemNext's copies, one
    // argument block each and one BSTR per string argument, and the
    // client's frees of all of them.
    const double perEvent = static_cast<double>(calls) / read;
    const double contract = 2.0 * (1.0 + static_cast<double>(strings) / read);
    const double limit = contract > kMostHeapCallsPerEvent ? contract : kMostHeapCallsPerEvent;
    std::printf("  %-52s %10.2f calls/event\n",
                "of them RemNext's copies and their frees (the least)", contract);
    std::printf("  %-52s %10.2f calls/event\n", "the unpacking and the enumerator",
                perEvent - contract);
    *figures = HeapFigures{perEvent, contract, limit, median.heap / median.accessor};
    return S_OK;
}

}  // namespace

int main(int argc, char** argv) {
    const bool inPlace = argc > 1 && std::strcmp(argv[1], "--in-place") == 0;
    const bool accessorAlone = argc > 1 && std::strcmp(argv[1], "--accessor-alone") == 0;
    if (inPlace || accessorAlone) {
        --argc;
        ++argv;
    }
    const ULONG events = argc > 1 ? static_cast<ULONG>(std::strtoul(argv[1], nullptr, 10)) : 100000;
    const int passes = argc > 2 ? std::atoi(argv[2]) : 50;
    if (events == 0 || passes < 1) {
        std::fprintf(stderr, "orv_bench_wine: the events and passes must be at least 1\n");
        return 2;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 3;
    if (inPlace) {
        const int status = orvbench::MeasureInPlace("orv_bench_wine", events, kRounds);
        CoUninitialize();
        return status;
    }
    int status = 0;
    {
        OrvBstr url = OrvBstr::Copy(kUrl);
        OrvComPtr<IOrvHelperFactory> factory;
        HRESULT hr = CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IOrvHelperFactory, factory.put_void());
        if (FAILED(hr)) return Fail("CoCreateInstance of the registered simulator", hr);
        OrvComPtr<IOrvSimControl> control;
        hr = factory->QueryInterface(IID_IOrvSimControl, control.put_void());
        if (FAILED(hr)) return Fail("the simulator's control interface", hr);
        const LARGE_INTEGER fillStart = Now();
        hr = FillLog(control.get(), url.get(), events);
        if (FAILED(hr)) return Fail("posting the events", hr);
        const double fill = Seconds(fillStart, Now());

        OrvComPtr<IOrvHelper> helper;
        OrvReplyRecord created;
        hr = factory->CreateHelper(nullptr, created.get(), url.get(), IID_IOrvHelper,
                                   reinterpret_cast<void**>(helper.put()));
        if (FAILED(hr) || FAILED(created->hr)) {
            return Fail("the simulator's helper", FAILED(hr) ? hr : created->hr);
        }

        OrvComPtr<IOrvEventLog> log;
        hr = CoCreateInstance(CLSID_OrvEventLog, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvEventLog,
                              log.put_void());
        if (FAILED(hr)) return Fail("CoCreateInstance of the registered OrvEventLog", hr);
        hr = log->Init(url.get());
        if (FAILED(hr)) return Fail("Init", hr);

        std::vector<Round> rounds(kRounds);
        std::vector<ULONG> marks;
        if (accessorAlone) {
            // One read through the accessor finds the batches' marks.
            hr = ReadThroughAccessor(log.get(), events, &marks, &rounds[0]);
            if (FAILED(hr)) return Fail("reading through the accessor", hr);
            hr = MeasureAccessorAlone(helper.get(), log.get(), url.get(), marks, events, passes);
            if (FAILED(hr)) return Fail("the accessor's part alone", hr);
            return 0;
        }
        for (Round& round : rounds) {
            // A read that falls short, skips or repeats an event fails the
            // run, whichever round it is.
            hr = ReadThroughAccessor(log.get(), events, &marks, &round);
            if (FAILED(hr)) return Fail("reading through the accessor", hr);
            hr = ReadInTwoParts(helper.get(), log.get(), url.get(), marks, &round);
            if (FAILED(hr)) return Fail("reading in two parts", hr);
        }
        // The median of each figure over the rounds. The two parts are
        // measured in a pass of their own, right after the whole of the same
        // round; what is left of the whole is taken round by round, so it
        // carries the noise of two passes.
        auto median = [&](auto figure) {
            std::vector<double> values;
            for (const Round& r : rounds) values.push_back(figure(r));
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        const double whole = median([](const Round& r) { return r.whole; });
        const double simulator = median([](const Round& r) { return r.simulator; });
        const double accessor = median([](const Round& r) { return r.accessor; });
        const double rest =
            median([](const Round& r) { return r.whole - r.simulator - r.accessor; });
        const ULONG read = rounds[0].events;
        std::printf("End to end under Wine: %lu events, FIFO batches of %ld, median of %d rounds\n",
                    static_cast<unsigned long>(read), kBatch, kRounds);
        std::printf("  (posting the events into the simulator first took %.2f s)\n", fill);
        std::printf("  %-52s %10.1f ms %12.0f events/s\n",
                    "whole: GetEnumEvents2 + RemNext + frees", whole * 1e3, read / whole);
        std::printf("  %-52s %10.1f ms %12.0f events/s  %5.1f %%\n",
                    "simulator: its helper formatting the replies", simulator * 1e3,
                    read / simulator, 100.0 * simulator / whole);
        std::printf("  %-52s %10.1f ms %12.0f events/s  %5.1f %%\n",
                    "accessor: UnpackEnumEvents + RemNext + frees", accessor * 1e3, read / accessor,
                    100.0 * accessor / whole);
        std::printf("  %-52s %10.1f ms %25s  %5.1f %%\n", "the rest: the request cycle and calls",
                    rest * 1e3, "", 100.0 * rest / whole);
        HeapFigures heap = {};
        hr = ReportHeapShare(helper.get(), log.get(), url.get(), marks, accessor, read,
                             rounds[0].strings, &heap);
        if (FAILED(hr)) return Fail("timing the heap calls", hr);
        const bool met = heap.callsPerEvent <= heap.limit;
        std::printf("Target: heap calls per event in the accessor's part %.2f (at most %.2f: %.1f,\n"
                    "  or RemNext's copies and their frees where they take more)  %s\n",
                    heap.callsPerEvent, heap.limit, kMostHeapCallsPerEvent,
                    met ? "met" : "NOT MET");
        if (!met) status = kTargetMissed;
        // One line for the scripts that set this run beside another build's.
        std::printf("FIGURES whole_ms=%.3f simulator_ms=%.3f accessor_ms=%.3f "
                    "heap_calls_per_event=%.3f heap_share=%.4f\n",
                    whole * 1e3, simulator * 1e3, accessor * 1e3, heap.callsPerEvent, heap.share);
    }
    CoUninitialize();
    return status;
}
