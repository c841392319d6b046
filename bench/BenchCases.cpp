#include "bench/BenchCases.h"

#include "bench/BenchFloors.h"
#include "bench/BenchImmediateHelper.h"
#include "bench/BenchInputs.h"
#include "bench/BenchSummary.h"
#include "enum/OrvElogArgumentKind.h"
#include "tests/reference/OrvReferenceParser.h"
#include "framework/CComObject.h"

#include <benchmark/benchmark.h>

#include <cwchar>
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

// Whether the records of a and b hold the same fields and arguments (strings
// by their characters): what every benchmark checks of its result once,
// before the loop; inside it, the counts and results of every call.
bool SameRecords(const OrvElogMsg* a, const OrvElogMsg* b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const OrvElogMsg& x = a[i];
        const OrvElogMsg& y = b[i];
        if (x.type != y.type || x.id != y.id || x.number != y.number ||
            x.sequenceNumber != y.sequenceNumber ||
            x.eventTime.dwLowDateTime != y.eventTime.dwLowDateTime ||
            x.eventTime.dwHighDateTime != y.eventTime.dwHighDateTime || x.noArgs != y.noArgs) {
            return false;
        }
        for (ULONG n = 0; n < x.noArgs; ++n) {
            const OrvElogArgument& u = x.arguments[n];
            const OrvElogArgument& v = y.arguments[n];
            if (u.msgDef != v.msgDef) return false;
            if (OrvArgumentKind(u) == ElogStr) {
                const UINT length = SysStringLen(u.theArg.argStr);
                if (length != SysStringLen(v.theArg.argStr) ||
                    std::wmemcmp(u.theArg.argStr, v.theArg.argStr, length) != 0) {
                    return false;
                }
            } else if (u.theArg.argLong != v.theArg.argLong) {
                return false;
            }
        }
    }
    return true;
}

// The records an enumerator holds, through IOrvEnumInternal.
bool HoldsRecordsOf(IEnumEvents* enumerator, const BenchInput& in) {
    OrvComPtr<IOrvEnumInternal> internal;
    if (FAILED(enumerator->QueryInterface(IID_IOrvEnumInternal, internal.put_void()))) return false;
    ULONG count = 0;
    OrvElogMsg* records = nullptr;
    return internal->GetElems(&count, &records) == S_OK && count == in.records &&
           SameRecords(records, in.held, in.records);
}

// UnpackEnumEvents on the reply, then the release of its enumerator, which
// frees every record.
void UnpackEnumEvents(benchmark::State& state) {
    BenchInput& in = InputFor(Records(state));
    {
        OrvRetrievalParams params = {};
        OrvComPtr<IEnumEvents> enumerator;
        if (in.accessor->UnpackEnumEvents(in.reply.get(), &params, enumerator.put()) != S_OK ||
            !HoldsRecordsOf(enumerator.get(), in)) {
            state.SkipWithError("UnpackEnumEvents gave other records");
            return;
        }
    }
    for (auto _ : state) {
        OrvRetrievalParams params = {};
        IEnumEvents* enumerator = nullptr;
        if (in.accessor->UnpackEnumEvents(in.reply.get(), &params, &enumerator) != S_OK ||
            params.noOfElts != static_cast<LONG>(in.records) || params.bLast != 1 ||
            params.mark != in.lastSequenceNumber) {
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

// A floor does its work once before the loop, untimed, as its benchmark
// does in the check of its result: the first timed pass of each then finds
// the heap as a pass of its own left it. Without it a floor's first pass
// took blocks from the heap as the case before left it, its benchmark's
// from the blocks its check had just freed, and at 100,000 records a first
// pass alone came out three times apart.
template <std::size_t (*Unpack)(BSTR, const ReplyLayout&)>
void UnpackFloorOf(benchmark::State& state) {
    BenchInput& in = InputFor(Records(state));
    if (Unpack(in.reply.get()->bstrVal, in.layout) != in.records) {
        state.SkipWithError("the floor found another number of records");
        return;
    }
    for (auto _ : state) {
        if (Unpack(in.reply.get()->bstrVal, in.layout) != in.records) {
            state.SkipWithError("the floor found another number of records");
            break;
        }
    }
    PerRecord(state, in.records);
}

// RemNext of the whole batch into the caller's array, and the caller's
// freeing of every copy.
void RemNext(benchmark::State& state) {
    BenchInput& in = InputFor(Records(state));
    std::vector<OrvElogMsg> copies(in.records);
    {
        in.enumerator->Reset();
        ULONG fetched = 0;
        const HRESULT hr =
            in.enumerator->RemNext(static_cast<ULONG>(in.records), copies.data(), &fetched);
        const bool same = hr == S_OK && fetched == in.records &&
                          SameRecords(copies.data(), in.held, in.records);
        if (SUCCEEDED(hr)) FreeCopies(copies.data(), fetched);
        if (!same) {
            state.SkipWithError("RemNext gave other records");
            return;
        }
    }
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
    CopyFloor(in.held, in.records, copies.data());
    for (auto _ : state) {
        CopyFloor(in.held, in.records, copies.data());
        benchmark::ClobberMemory();
    }
    PerRecord(state, in.records);
}

// Clone of the enumerator (a deep copy of every record) and its release.
void Clone(benchmark::State& state) {
    BenchInput& in = InputFor(Records(state));
    {
        OrvComPtr<IEnumEvents> clone;
        if (in.enumerator->Clone(clone.put()) != S_OK || !HoldsRecordsOf(clone.get(), in)) {
            state.SkipWithError("Clone gave other records");
            return;
        }
    }
    const auto records = static_cast<ULONG>(in.records);
    for (auto _ : state) {
        IEnumEvents* clone = nullptr;
        if (in.enumerator->Clone(&clone) != S_OK) {
            state.SkipWithError("Clone failed");
            break;
        }
        // Exactly the source's number of records: all of them can be
        // skipped, and then not one more.
        const bool whole = clone->Reset() == S_OK && clone->Skip(records) == S_OK &&
                           clone->Skip(1) == S_FALSE;
        clone->Release();
        if (!whole) {
            state.SkipWithError("Clone holds another number of records");
            break;
        }
    }
    PerRecord(state, in.records);
}

void CloneFloor(benchmark::State& state) {
    BenchInput& in = InputFor(Records(state));
    orvbench::CloneFloor(in.held, in.records);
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
        if (in.internal->GetElems(&count, &records) != S_OK || count != in.records ||
            ReadFloor(records, count) != in.readSum) {
            state.SkipWithError("GetElems lent other records");
            break;
        }
    }
    PerRecord(state, in.records);
}

void GetElemsFloor(benchmark::State& state) {
    BenchInput& in = InputFor(Records(state));
    for (auto _ : state) {
        if (ReadFloor(in.held, in.records) != in.readSum) {
            state.SkipWithError("the floor read other records");
            break;
        }
    }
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
    for (auto _ : state) {
        if (CountRequestFloor() != 42) {
            state.SkipWithError("the floor read another number");
            break;
        }
    }
    PerRecord(state, 1);
}

using Body = void (*)(benchmark::State&);
struct Member {
    const char* name;
    Body body;
};

// What is measured side by side, one group per operation: its floor first,
// then the benchmark, then what is measured beside them for comparison. The
// pairs of BenchPairs() in the same order.
std::vector<std::vector<Member>> Groups() {
    const std::vector<BenchPair>& pairs = BenchPairs();
    const Body floors[] = {UnpackFloorOf<UnpackFloor>, RemNextFloor, CloneFloor, GetElemsFloor,
                           GetNumberOfEventsFloor};
    const Body bodies[] = {UnpackEnumEvents, RemNext, Clone, GetElems, GetNumberOfEvents};
    std::vector<std::vector<Member>> groups;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        groups.push_back({{pairs[i].floorName.c_str(), floors[i]},
                          {pairs[i].name.c_str(), bodies[i]}});
    }
    groups.front().push_back({kBlockwiseName, UnpackFloorOf<UnpackBlockwise>});
    groups.front().push_back({kStraightforwardName, UnpackStraightforward});
    return groups;
}

}  // namespace

const std::vector<std::size_t>& ReplySizes() {
    static const std::vector<std::size_t> sizes = {10, 1000, 100000};
    return sizes;
}

const std::vector<BenchPair>& BenchPairs() {
    static const std::vector<BenchPair> pairs = {
        {"UnpackEnumEvents", "UnpackEnumEvents_floor",
         "record by record: its tab, its arguments and strings into the batch's one block; "
         "record array; the two frees",
         true, {}},
        {"RemNext", "RemNext_floor",
         "per copy: argument block, its bytes, string BSTRs of known length; the caller's frees",
         true, {{0, 1.5}}},
        // At 10 records the making of the enumerator object, which the
        // floor has not, is a fifth of a clone: held at the batch sizes.
        {"Clone", "Clone_floor", "one array, then as RemNext_floor; the frees", true,
         {{1000, 1.5}, {100000, 1.5}}},
        {"GetElems", "GetElems_floor", "every field and argument read from the array", true,
         {{0, 1.2}}},
        {"GetNumberOfEvents", "GetNumberOfEvents_floor",
         "three request BSTRs, the reply BSTR and its number; their frees", false, {{0, 1.5}}},
    };
    return pairs;
}

const char kStraightforwardName[] = "UnpackEnumEvents_straightforward";
const char kBlockwiseName[] = "UnpackEnumEvents_blockwise";

void RegisterBenchCases(int repetitions, double minSeconds) {
    const std::vector<BenchPair>& pairs = BenchPairs();
    const std::vector<std::vector<Member>> groups = Groups();
    // A repetition at 100,000 records takes its time from memory far beyond
    // the caches: what else the machine does at that moment, and where in
    // the heap the case before left room, decide it by up to a half. Drawn
    // at random among all the others, a benchmark and its floor met those
    // conditions each on its own, and the least of 15 fell apart by as much
    // (Clone's floor 244 ns per record against Clone's 204 in one run, 170
    // against 232 in the next). So the members of a group run one right
    // after the other, each repetition in turn: they meet the same moment,
    // and each finds the heap as a case of the same size left it. The order
    // turns by one place every round, so that every member comes first as
    // often as the others; the rounds spread each benchmark's repetitions
    // over the whole run, and the summary takes the least of them.
    for (int round = 0; round < repetitions; ++round) {
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const std::vector<Member>& members = groups[g];
            // The count request does not depend on a reply size: once.
            const std::vector<std::size_t> sizes =
                pairs[g].perRecord ? ReplySizes() : std::vector<std::size_t>{1};
            for (std::size_t n : sizes) {
                for (std::size_t k = 0; k < members.size(); ++k) {
                    const Member& m = members[(k + static_cast<std::size_t>(round)) % members.size()];
                    benchmark::RegisterBenchmark(m.name, m.body)
                        ->Arg(static_cast<std::int64_t>(n))
                        ->MinTime(minSeconds)
                        ->Unit(benchmark::kMicrosecond)
                        ->UseRealTime();
                }
            }
        }
    }
}

}  // namespace orvbench
