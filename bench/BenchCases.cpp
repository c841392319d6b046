#include "bench/BenchCases.h"

#include "bench/BenchFloors.h"
#include "bench/BenchImmediateHelper.h"
#include "bench/BenchInputs.h"
#include "tests/reference/OrvReferenceParser.h"
#include "framework/CComObject.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace orvbench {

namespace {

void PerRecord(benchmark::State& state, std::size_t records) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records));
    state.counters["per_record"] = benchmark::Counter(
        static_cast<double>(records),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::size_t Records(const benchmark::State& state) {
    return static_cast<std::size_t>(state.range(0));
}

// UnpackEnumEvents on the reply, then the release of its enumerator, which
// frees every record.
void UnpackEnumEvents(benchmark::State& state) {
    BenchInput& in = InputFor(Records(state));
    for (auto _ : state) {
        OrvRetrievalParams params = {};
        IEnumEvents* enumerator = nullptr;
        if (in.accessor->UnpackEnumEvents(in.reply.get(), &params, &enumerator) != S_OK) {
            state.SkipWithError("UnpackEnumEvents failed");
            break;
        }
        enumerator->Release();
    }
    PerRecord(state, in.records);
}

// For comparison only: the straightforward walk and parser that the
// component used before, with the frees of the records it made.
void UnpackStraightforward(benchmark::State& state) {
    BenchInput& in = InputFor(Records(state));
    for (auto _ : state) {
        orv::reference::ReplyRecords records;
        if (orv::reference::UnpackReply(in.reply.get()->bstrVal, &records) !=
            orv::reference::ReplyOutcome::Unpacked) {
            state.SkipWithError("the straightforward walk refused the reply");
            break;
        }
    }
    PerRecord(state, in.records);
}

void UnpackEnumEventsFloor(benchmark::State& state) {
    BenchInput& in = InputFor(Records(state));
    for (auto _ : state) {
        benchmark::DoNotOptimize(UnpackFloor(in.reply.get()->bstrVal, in.layout));
    }
    PerRecord(state, in.records);
}

// RemNext of the whole batch into the caller's array, and the caller's
// freeing of every copy.
void RemNext(benchmark::State& state) {
    BenchInput& in = InputFor(Records(state));
    std::vector<OrvElogMsg> copies(in.records);
    for (auto _ : state) {
        in.enumerator->Reset();
        ULONG fetched = 0;
        if (in.enumerator->RemNext(static_cast<ULONG>(in.records), copies.data(), &fetched) !=
                S_OK ||
            fetched != in.records) {
            state.SkipWithError("RemNext failed");
            break;
        }
        FreeCopies(copies.data(), fetched);
    }
    PerRecord(state, in.records);
}

void RemNextFloor(benchmark::State& state) {
    BenchInput& in = InputFor(Records(state));
    std::vector<OrvElogMsg> copies(in.records);
    for (auto _ : state) {
        CopyFloor(in.held, in.records, copies.data());
        benchmark::ClobberMemory();
    }
    PerRecord(state, in.records);
}

// Clone of the enumerator (a deep copy of every record) and its release.
void Clone(benchmark::State& state) {
    BenchInput& in = InputFor(Records(state));
    for (auto _ : state) {
        IEnumEvents* clone = nullptr;
        if (in.enumerator->Clone(&clone) != S_OK) {
            state.SkipWithError("Clone failed");
            break;
        }
        clone->Release();
    }
    PerRecord(state, in.records);
}

void CloneFloor(benchmark::State& state) {
    BenchInput& in = InputFor(Records(state));
    for (auto _ : state) {
        orvbench::CloneFloor(in.held, in.records);
        benchmark::ClobberMemory();
    }
    PerRecord(state, in.records);
}

// GetElems, and a read of every record in place through what it gives.
void GetElems(benchmark::State& state) {
    BenchInput& in = InputFor(Records(state));
    for (auto _ : state) {
        ULONG count = 0;
        OrvElogMsg* records = nullptr;
        in.internal->GetElems(&count, &records);
        benchmark::DoNotOptimize(ReadFloor(records, count));
    }
    PerRecord(state, in.records);
}

void GetElemsFloor(benchmark::State& state) {
    BenchInput& in = InputFor(Records(state));
    for (auto _ : state) benchmark::DoNotOptimize(ReadFloor(in.held, in.records));
    PerRecord(state, in.records);
}

// One synchronous GetNumberOfEvents through the whole request cycle, with
// a helper that answers at once.
void GetNumberOfEvents(benchmark::State& state) {
    ImmediateConnection connection;
    CComObject<COrvEventLog>* object = nullptr;
    OrvComPtr<IOrvEventLog> accessor;
    if (SUCCEEDED(CComObject<COrvEventLog>::CreateInstance(&object))) {
        object->QueryInterface(IID_IOrvEventLog, accessor.put_void());
    }
    OrvBstr url = OrvBstr::Copy(L"/BENCH/EVENTLOGS/Main");
    if (!connection.Registered() || !accessor || accessor->Init(url.get()) != S_OK) {
        state.SkipWithError("no accessor bound to the immediate helper");
        return;
    }
    for (auto _ : state) {
        LONG count = 0;
        if (accessor->GetNumberOfEvents(nullptr, &count) != S_OK || count != 42) {
            state.SkipWithError("GetNumberOfEvents failed");
            break;
        }
    }
    PerRecord(state, 1);
}

void GetNumberOfEventsFloor(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(CountRequestFloor());
    PerRecord(state, 1);
}

using Body = void (*)(benchmark::State&);
struct Registration {
    Body floor, body;
};

const Registration kRegistrations[] = {
    {UnpackEnumEventsFloor, UnpackEnumEvents},
    {RemNextFloor, RemNext},
    {CloneFloor, Clone},
    {GetElemsFloor, GetElems},
    {GetNumberOfEventsFloor, GetNumberOfEvents},
};

}  // namespace

const std::vector<std::size_t>& ReplySizes() {
    static const std::vector<std::size_t> sizes = {10, 1000, 100000};
    return sizes;
}

const std::vector<BenchPair>& BenchPairs() {
    static const std::vector<BenchPair> pairs = {
        {"UnpackEnumEvents", "UnpackEnumEvents_floor",
         "one pass finding every tab; record array, argument blocks, string BSTRs; their frees",
         true},
        {"RemNext", "RemNext_floor",
         "per copy: argument block, its bytes, string BSTRs; the caller's frees", true},
        {"Clone", "Clone_floor", "one array, then as RemNext_floor; the frees", true},
        {"GetElems", "GetElems_floor", "every field and argument read from the array", true},
        {"GetNumberOfEvents", "GetNumberOfEvents_floor",
         "three request BSTRs, the reply BSTR and its number; their frees", false},
    };
    return pairs;
}

const char kStraightforwardName[] = "UnpackEnumEvents_straightforward";

void RegisterBenchCases(int repetitions, double minSeconds) {
    const std::vector<BenchPair>& pairs = BenchPairs();
    auto configure = [&](benchmark::internal::Benchmark* b, std::size_t n) {
        b->Arg(static_cast<std::int64_t>(n))
            ->Repetitions(repetitions)
            ->MinTime(minSeconds)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    };
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const Registration& r = kRegistrations[i];
        // The count request does not depend on a reply size: once.
        const std::vector<std::size_t> sizes =
            pairs[i].perRecord ? ReplySizes() : std::vector<std::size_t>{1};
        for (std::size_t n : sizes) {
            configure(benchmark::RegisterBenchmark(pairs[i].floorName.c_str(), r.floor), n);
            configure(benchmark::RegisterBenchmark(pairs[i].name.c_str(), r.body), n);
        }
    }
    for (std::size_t n : ReplySizes()) {
        configure(benchmark::RegisterBenchmark(kStraightforwardName, UnpackStraightforward), n);
    }
}

}  // namespace orvbench
