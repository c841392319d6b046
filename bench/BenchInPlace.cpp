/*
 * Times full reads of an event log through the enumerator's own record array. MeasureInPlace opens
 * the log once with OpenLog, which also checks its size, then calls ReadInPlace once per round on
 * the same accessor and prints the spread of the times. A failure in any step ends the measurement
 * with a message and no figures. The caller must have initialised COM on the thread first.
 */
#include "bench/BenchInPlace.h"

#include "bench/BenchFailure.h"
#include "OrvHolders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace orvbench {

namespace {

constexpr LONG kBatch = 1000;
const OLECHAR kUrl[] = L"/BENCH/EVENTLOGS/Main";

using Clock = std::chrono::steady_clock;

}  // namespace

// One read of the whole log, each batch read where it stands: every field
// and argument is looked at (a string by its length and first character),
// as a client that formats the records must. The events must follow each
// other without a gap.
HRESULT ReadInPlace(IOrvEventLog* log, ULONG events, double* seconds,
                    unsigned long long* looked) {
    // Declared outside the loop so that what one call writes here reaches the next; it is zeroed
    // anew only when another read of the log begins.
    OrvRetrievalParams params = {};
    ULONG read = 0;
    ULONG next = 0;
    *looked = 0;
    const Clock::time_point start = Clock::now();
    while (read < events) {
        // Set again for each batch because the call overwrites it with the number of records
        // delivered, which is compared with count below.
        params.noOfElts = kBatch;
        // Owns the records that GetElems points to, so they may be used only within this turn of
        // the loop, and nothing here frees them.
        OrvComPtr<IEnumEvents> enumerator;
        HRESULT hr = log->GetEnumEvents2(nullptr, EventLogRetrievalMode_FIFO, &params,
                                         enumerator.put());
        if (FAILED(hr)) return hr;
        OrvComPtr<IOrvEnumInternal> inPlace;
        hr = enumerator->QueryInterface(IID_IOrvEnumInternal, inPlace.put_void());
        if (FAILED(hr)) return hr;
        ULONG count = 0;
        OrvElogMsg* records = nullptr;
        hr = inPlace->GetElems(&count, &records);
        if (FAILED(hr)) return hr;
        // An empty batch must fail here, or read would stand still and the loop could run forever.
        if (count == 0 || count != static_cast<ULONG>(params.noOfElts)) return E_UNEXPECTED;
        for (ULONG i = 0; i < count; ++i) {
            const OrvElogMsg& r = records[i];
            // The oldest event first, then every one after it.
            if (read + i > 0 && r.sequenceNumber != next) return E_UNEXPECTED;
            // Kept across batches, so a gap between two of them is caught as well: if one ends
            // with 1000, the next must open with 1001. The log's first record may carry any
            // number.
            next = r.sequenceNumber + 1;
            *looked += static_cast<ULONG>(r.type) + r.id + r.number + r.eventTime.dwLowDateTime +
                       r.eventTime.dwHighDateTime;
            for (ULONG a = 0; r.arguments && a < r.noArgs; ++a) {
                const OrvElogArgument& argument = r.arguments[a];
                if (argument.msgDef == ElogStr) {
                    // A null BSTR has length 0, so its first character is not touched.
                    const UINT length = SysStringLen(argument.theArg.argStr);
                    *looked += length + (length ? argument.theArg.argStr[0] : 0);
                } else {
                    *looked += static_cast<ULONG>(argument.theArg.argLong);
                }
            }
        }
        read += count;
        if (params.bLast) break;
    }
    *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Catches a log of another size in both directions: with events at 2500, an early bLast may
    // leave read at 2000, and a full third batch takes it to 3000.
    return read == events ? S_OK : E_UNEXPECTED;
}

int OpenLog(const char* program, ULONG events, OrvComPtr<IOrvEventLog>* log) {
    OrvBstr url = OrvBstr::Copy(kUrl);
    HRESULT hr = CoCreateInstance(CLSID_OrvEventLog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IOrvEventLog, log->put_void());
    if (FAILED(hr)) return Fail(program, "CoCreateInstance of OrvEventLog", hr);
    hr = (*log)->Init(url.get());
    if (FAILED(hr)) return Fail(program, "Init", hr);
    // The simulator makes the log when it is first asked about it: that is
    // done here, so that no reading carries it.
    LONG stored = 0;
    hr = (*log)->GetNumberOfEvents(nullptr, &stored);
    if (FAILED(hr)) return Fail(program, "GetNumberOfEvents", hr);
    if (stored != static_cast<LONG>(events)) {
        return Fail(program, "the log's size (ORVSIM_HISTORY)", E_UNEXPECTED);
    }
    return 0;
}

int MeasureInPlace(const char* program, ULONG events, int rounds) {
    OrvComPtr<IOrvEventLog> log;
    if (OpenLog(program, events, &log) != 0) return 1;
    HRESULT hr = S_OK;
    // rounds must be at least 1, since front() and back() below need an element.
    std::vector<double> times(static_cast<std::size_t>(rounds));
    unsigned long long looked = 0;
    for (double& seconds : times) {
        hr = ReadInPlace(log.get(), events, &seconds, &looked);
        if (FAILED(hr)) return Fail(program, "reading the simulator's log in place", hr);
    }
    // Sorting a copy leaves times in the order the rounds ran, for the printout.
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("In place: %lu events of the simulator's log, FIFO batches of %ld,\n"
                "GetEnumEvents2 and GetElems, every field read (%llu)\n",
                static_cast<unsigned long>(events), static_cast<long>(kBatch), looked);
    for (double seconds : times) std::printf("  round %10.1f ms\n", seconds * 1e3);
    // The median is the element at size / 2: the third of 5 values, or the upper middle one, the
    // fourth, of 6.
    std::printf("IN_PLACE events=%lu min_ms=%.3f median_ms=%.3f max_ms=%.3f\n",
                static_cast<unsigned long>(events), sorted.front() * 1e3,
                sorted[sorted.size() / 2] * 1e3, sorted.back() * 1e3);
    return 0;
}

}  // namespace orvbench
