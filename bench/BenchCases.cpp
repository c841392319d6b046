#include "bench/BenchCases.h"

#include "bench/BenchFloors.h"
#include "bench/BenchImmediateHelper.h"
#include "bench/BenchInputs.h"
#include "bench/BenchSummary.h"
#include "bench/BenchTurns.h"
#include "enum/OrvElogArgumentKind.h"
#include "tests/reference/OrvReferenceParser.h"
#include "framework/CComObject.h"

#include <benchmark/benchmark.h>

#include <cwchar>
#include <memory>
#include <vector>

namespace orvbench {

namespace {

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

// A case over the reply of n records and what is made of it once
// (BenchInputs).
class InputCase : public BenchCase {
protected:
    InputCase(const char* failure, std::size_t n) : BenchCase(failure), in_(InputFor(n)) {}

    BenchInput& in_;
};

// UnpackEnumEvents on the reply, then the release of its enumerator, which
// frees every record.
class UnpackEnumEventsCase : public InputCase {
public:
    explicit UnpackEnumEventsCase(std::size_t n) : InputCase("UnpackEnumEvents failed", n) {
        OrvRetrievalParams params = {};
        OrvComPtr<IEnumEvents> enumerator;
        if (in_.accessor->UnpackEnumEvents(in_.reply.get(), &params, enumerator.put()) != S_OK ||
            !HoldsRecordsOf(enumerator.get(), in_)) {
            Refuse("UnpackEnumEvents gave other records");
        }
    }
    bool Step() override {
        OrvRetrievalParams params = {};
        IEnumEvents* enumerator = nullptr;
        if (in_.accessor->UnpackEnumEvents(in_.reply.get(), &params, &enumerator) != S_OK ||
            params.noOfElts != static_cast<LONG>(in_.records) || params.bLast != 1 ||
            params.mark != in_.lastSequenceNumber) {
            return false;
        }
        enumerator->Release();
        return true;
    }
};

// For comparison only: the straightforward walk and parser that the
// component used before, with the frees of the records it made.
class StraightforwardCase : public InputCase {
public:
    explicit StraightforwardCase(std::size_t n)
        : InputCase("the straightforward walk refused the reply", n) {}
    bool Step() override {
        orv::reference::ReplyRecords records;
        return orv::reference::UnpackReply(in_.reply.get()->bstrVal, &records) ==
               orv::reference::ReplyOutcome::Unpacked;
    }
};

template <std::size_t (*Unpack)(BSTR, const ReplyLayout&)>
class UnpackFloorCase : public InputCase {
public:
    explicit UnpackFloorCase(std::size_t n)
        : InputCase("the floor found another number of records", n) {}
    bool Step() override { return Unpack(in_.reply.get()->bstrVal, in_.layout) == in_.records; }
};

// RemNext of the whole batch into the caller's array, and the caller's
// freeing of every copy.
class RemNextCase : public InputCase {
public:
    explicit RemNextCase(std::size_t n) : InputCase("RemNext failed", n), copies_(in_.records) {
        in_.enumerator->Reset();
        ULONG fetched = 0;
        const HRESULT hr =
            in_.enumerator->RemNext(static_cast<ULONG>(in_.records), copies_.data(), &fetched);
        const bool same = hr == S_OK && fetched == in_.records &&
                          SameRecords(copies_.data(), in_.held, in_.records);
        if (SUCCEEDED(hr)) FreeCopies(copies_.data(), fetched);
        if (!same) Refuse("RemNext gave other records");
    }
    bool Step() override {
        in_.enumerator->Reset();
        ULONG fetched = 0;
        if (in_.enumerator->RemNext(static_cast<ULONG>(in_.records), copies_.data(), &fetched) !=
                S_OK ||
            fetched != in_.records) {
            return false;
        }
        FreeCopies(copies_.data(), fetched);
        return true;
    }

private:
    std::vector<OrvElogMsg> copies_;
};

class RemNextFloorCase : public InputCase {
public:
    explicit RemNextFloorCase(std::size_t n)
        : InputCase("the copy floor failed", n), copies_(in_.records) {}
    bool Step() override {
        CopyFloor(in_.held, in_.records, copies_.data());
        benchmark::ClobberMemory();
        return true;
    }

private:
    std::vector<OrvElogMsg> copies_;
};

// Clone of the enumerator (a deep copy of every record) and its release.
class CloneCase : public InputCase {
public:
    explicit CloneCase(std::size_t n) : InputCase("Clone failed", n) {
        OrvComPtr<IEnumEvents> clone;
        if (in_.enumerator->Clone(clone.put()) != S_OK || !HoldsRecordsOf(clone.get(), in_)) {
            Refuse("Clone gave other records");
        }
    }
    bool Step() override {
        IEnumEvents* clone = nullptr;
        if (in_.enumerator->Clone(&clone) != S_OK) return false;
        // Exactly the source's number of records: all of them can be
        // skipped, and then not one more.
        const auto records = static_cast<ULONG>(in_.records);
        const bool whole = clone->Reset() == S_OK && clone->Skip(records) == S_OK &&
                           clone->Skip(1) == S_FALSE;
        clone->Release();
        return whole;
    }
};

class CloneFloorCase : public InputCase {
public:
    explicit CloneFloorCase(std::size_t n) : InputCase("the clone floor failed", n) {}
    bool Step() override {
        CloneFloor(in_.held, in_.records);
        benchmark::ClobberMemory();
        return true;
    }
};

// GetElems, and a read of every record in place through what it gives.
class GetElemsCase : public InputCase {
public:
    explicit GetElemsCase(std::size_t n) : InputCase("GetElems lent other records", n) {}
    bool Step() override {
        ULONG count = 0;
        OrvElogMsg* records = nullptr;
        return in_.internal->GetElems(&count, &records) == S_OK && count == in_.records &&
               ReadFloor(records, count) == in_.readSum;
    }
};

class GetElemsFloorCase : public InputCase {
public:
    explicit GetElemsFloorCase(std::size_t n) : InputCase("the floor read other records", n) {}
    bool Step() override { return ReadFloor(in_.held, in_.records) == in_.readSum; }
};

// One synchronous GetNumberOfEvents through the whole request cycle, with
// a helper that answers at once.
class GetNumberOfEventsCase : public BenchCase {
public:
    explicit GetNumberOfEventsCase(std::size_t) : BenchCase("GetNumberOfEvents failed") {
        CComObject<COrvEventLog>* object = nullptr;
        if (SUCCEEDED(CComObject<COrvEventLog>::CreateInstance(&object))) {
            object->QueryInterface(IID_IOrvEventLog, accessor_.put_void());
        }
        OrvBstr url = OrvBstr::Copy(L"/BENCH/EVENTLOGS/Main");
        if (!connection_.Registered() || !accessor_ || accessor_->Init(url.get()) != S_OK) {
            Refuse("no accessor bound to the immediate helper");
        }
    }
    bool Step() override {
        LONG count = 0;
        return accessor_->GetNumberOfEvents(nullptr, &count) == S_OK && count == 42;
    }

private:
    ImmediateConnection connection_;
    OrvComPtr<IOrvEventLog> accessor_;
};

class GetNumberOfEventsFloorCase : public BenchCase {
public:
    explicit GetNumberOfEventsFloorCase(std::size_t)
        : BenchCase("the floor read another number") {}
    bool Step() override { return CountRequestFloor() == 42; }
};

template <class Case>
std::unique_ptr<BenchCase> Make(std::size_t records) {
    return std::make_unique<Case>(records);
}

// What is measured in turns, one group per operation: its floor, the
// benchmark, and what is held against the benchmark beside its floor. The
// pairs of BenchPairs() in the same order; the straightforward walk, for
// comparison only, in a group of its own.
const std::vector<std::vector<BenchMember>>& Groups() {
    static const std::vector<std::vector<BenchMember>> groups = [] {
        const std::vector<BenchPair>& pairs = BenchPairs();
        using Maker = std::unique_ptr<BenchCase> (*)(std::size_t);
        const Maker floors[] = {Make<UnpackFloorCase<UnpackFloor>>, Make<RemNextFloorCase>,
                                Make<CloneFloorCase>, Make<GetElemsFloorCase>,
                                Make<GetNumberOfEventsFloorCase>};
        const Maker bodies[] = {Make<UnpackEnumEventsCase>, Make<RemNextCase>, Make<CloneCase>,
                                Make<GetElemsCase>, Make<GetNumberOfEventsCase>};
        std::vector<std::vector<BenchMember>> made;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            made.push_back({{pairs[i].floorName.c_str(), floors[i]},
                            {pairs[i].name.c_str(), bodies[i]}});
        }
        made.front().push_back({kBlockwiseName, Make<UnpackFloorCase<UnpackBlockwise>>});
        made.push_back({{kStraightforwardName, Make<StraightforwardCase>}});
        return made;
    }();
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
    const std::vector<std::vector<BenchMember>>& groups = Groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // The count request does not depend on a reply size: once.
        const bool perRecord = g >= pairs.size() || pairs[g].perRecord;
        const std::vector<std::size_t> sizes =
            perRecord ? ReplySizes() : std::vector<std::size_t>{1};
        for (std::size_t n : sizes) {
            // Each member has at least minSeconds of turns in a repetition.
            benchmark::RegisterBenchmark(GroupName(groups[g]).c_str(), MeasureInTurns, &groups[g])
                ->Arg(static_cast<std::int64_t>(n))
                ->Repetitions(repetitions)
                ->MinTime(minSeconds * static_cast<double>(groups[g].size()))
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

}  // namespace orvbench
