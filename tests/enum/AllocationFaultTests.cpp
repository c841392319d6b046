// Allocation failures at every allocation of RemNext, Clone and a copying
// Init: each gives its documented result, leaks nothing and hands out no
// half-made record: a lost string or argument block fails the call. Only the native build can make an allocation fail.
#include "EnumTestRecords.h"

#include "framework/CAtlModule.h"

#include <gtest/gtest.h>

using namespace enumtest;
namespace fault = orv::platform;

namespace {

// What one counted allocation of a record copy is for, in the order the copy
// makes them.
enum class Allocation {
    Object,          // the enumerator object
    Array,           // the enumerator's own record array
    Arguments,       // an argument block of a record with arguments
    EmptyArguments,  // the block of a record without arguments
    String,          // one string argument
};

struct Planned {
    Allocation what;
    std::size_t record;  // for the per-record allocations
};

void PlanCopies(const std::vector<RecordShape>& shapes, std::vector<Planned>* plan) {
    for (std::size_t r = 0; r < shapes.size(); ++r) {
        plan->push_back({shapes[r].arguments.empty() ? Allocation::EmptyArguments
                                                    : Allocation::Arguments,
                         r});
        for (std::size_t a = 0; a < shapes[r].arguments.size(); ++a) {
            const ArgumentShape& arg = shapes[r].arguments[a];
            if (arg.kind == ElogStr && !arg.nullText) plan->push_back({Allocation::String, r});
        }
    }
}

// Records with every shape a copy can take: strings among other arguments,
// none at all, a null string (which allocates nothing), only strings.
std::vector<RecordShape> MixedRecords() {
    std::vector<RecordShape> shapes(4);
    shapes[0] = {11, ElogWarning, 1, 10001, {5, 6}};
    shapes[0].arguments = {ArgumentShape::Str(L"alpha"), ArgumentShape::Long(-4)};
    shapes[1] = {12, ElogStateChange, 0, 10002, {7, 8}};
    shapes[2] = {13, ElogError, 2, 10003, {9, 10}};
    shapes[2].arguments = {ArgumentShape::Float(1.25f), ArgumentShape::NullStr(),
                          ArgumentShape::Str(std::wstring(L"be\0ta", 5)),
                          ArgumentShape::Other(ElogNoParamType, 9)};
    shapes[3] = {14, ElogWarning, 3, 10004, {11, 12}};
    shapes[3].arguments = {ArgumentShape::Str(L"gamma"), ArgumentShape::Str(L"delta")};
    return shapes;
}

// What the records look like after a copy: cut at the NUL, unknown kinds
// zeroed.
std::vector<RecordShape> ExpectedCopies(const std::vector<RecordShape>& shapes) {
    std::vector<RecordShape> expected = shapes;
    for (RecordShape& r : expected) {
        for (ArgumentShape& a : r.arguments) {
            if (a.kind == ElogStr) a.text = a.text.c_str();
            if (a.kind != ElogStr && a.kind != ElogLong && a.kind != ElogFloat) a.integer = 0;
        }
    }
    return expected;
}

// Only the zero-length block of a record without arguments may fail without
// failing the copy: nothing is lost with it.
bool LosesData(Allocation what) { return what != Allocation::EmptyArguments; }

// The copies when the zero-length block of record `record` could not be had.
std::vector<RecordShape> WithoutEmptyBlock(std::vector<RecordShape> expected, std::size_t record) {
    expected[record].hasArgumentBlock = false;
    return expected;
}

// Drops the first `from` records.
std::vector<RecordShape> From(std::size_t from, const std::vector<RecordShape>& records) {
    return std::vector<RecordShape>(records.begin() + from, records.end());
}

std::vector<RecordShape> InPlaceShapes(IEnumEvents* e) {
    const InPlace inPlace = ElemsOf(e);
    std::vector<RecordShape> shapes;
    for (ULONG i = 0; inPlace.first && i < inPlace.count; ++i) {
        shapes.push_back(ShapeOf(inPlace.first[i]));
    }
    return shapes;
}

// A copy of a copy always gets an argument block of its own.
std::vector<RecordShape> WithBlocks(std::vector<RecordShape> records) {
    for (RecordShape& r : records) r.hasArgumentBlock = true;
    return records;
}

struct Live {
    long bstrs = fault::LiveBstrs();
    long blocks = fault::LiveTaskMemoryBlocks();
    LONG locks = TestModule().GetLockCount();
};

void ExpectBackTo(const Live& before) {
    EXPECT_EQ(before.bstrs, fault::LiveBstrs());
    EXPECT_EQ(before.blocks, fault::LiveTaskMemoryBlocks());
    EXPECT_EQ(before.locks, TestModule().GetLockCount());
}

class AllocationFaults : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fault::AllocationFaultsSupported()) {
            GTEST_SKIP() << "the platform's own allocators cannot be made to fail";
        }
    }
    void TearDown() override { fault::FailAllocationAfter(0); }

    // Counts the allocations of one run of call, and checks they are the
    // planned ones.
    template <class Call>
    void ExpectPlannedCount(const std::vector<Planned>& plan, Call&& call) {
        fault::ResetAllocationCount();
        call();
        EXPECT_EQ(plan.size(), fault::CountedAllocations());
    }
};

TEST_F(AllocationFaults, RemNext) {
    const std::vector<RecordShape> shapes = MixedRecords();
    std::vector<Planned> plan;
    PlanCopies(shapes, &plan);
    const ULONG n = static_cast<ULONG>(shapes.size());

    {
        RecordBlock block(shapes);
        OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
        auto buffer = GarbageBuffer(n);
        ULONG fetched = 0;
        ExpectPlannedCount(plan, [&] { ASSERT_EQ(S_OK, e->RemNext(n, buffer.data(), &fetched)); });
        for (ULONG i = 0; i < fetched; ++i) FreeRecordCopy(buffer[i]);
    }

    for (std::size_t k = 1; k <= plan.size(); ++k) {
        const Planned& failing = plan[k - 1];
        SCOPED_TRACE(::testing::Message() << "allocation " << k << " of " << plan.size());
        RecordBlock block(shapes);
        OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
        const Live before;
        auto buffer = GarbageBuffer(n);
        ULONG fetched = 0xdeadbeef;
        fault::FailAllocationAfter(k);
        const HRESULT hr = e->RemNext(n, buffer.data(), &fetched);
        fault::FailAllocationAfter(0);

        if (LosesData(failing.what)) {
            EXPECT_EQ(E_OUTOFMEMORY, hr);
            EXPECT_EQ(0u, fetched);
            // Nothing half-made is left in the caller's buffer: up to the
            // failed record every slot holds no arguments, also the one
            // whose string could not be made; behind it the buffer was not
            // touched.
            for (std::size_t i = 0; i <= failing.record; ++i) {
                EXPECT_EQ(0u, buffer[i].noArgs) << i;
                EXPECT_EQ(nullptr, buffer[i].arguments) << i;
            }
            ExpectBackTo(before);
            // Nothing was consumed: the next call delivers every record.
            EXPECT_EQ(ExpectedCopies(shapes), DrainAll(e.get()));
        } else {
            // A record without arguments still copies without its block.
            EXPECT_EQ(S_OK, hr);
            ASSERT_EQ(n, fetched);
            std::vector<RecordShape> got;
            for (ULONG i = 0; i < n; ++i) got.push_back(ShapeOf(buffer[i]));
            EXPECT_EQ(WithoutEmptyBlock(ExpectedCopies(shapes), failing.record), got);
            for (ULONG i = 0; i < n; ++i) FreeRecordCopy(buffer[i]);
            ExpectBackTo(before);
        }
    }
}

TEST_F(AllocationFaults, Clone) {
    const std::vector<RecordShape> shapes = MixedRecords();
    std::vector<Planned> plan = {{Allocation::Object, 0}, {Allocation::Array, 0}};
    PlanCopies(shapes, &plan);

    {
        RecordBlock block(shapes);
        OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
        OrvComPtr<IEnumEvents> clone;
        ExpectPlannedCount(plan, [&] { ASSERT_EQ(S_OK, e->Clone(clone.put())); });
    }

    for (std::size_t k = 1; k <= plan.size(); ++k) {
        const Planned& failing = plan[k - 1];
        SCOPED_TRACE(::testing::Message() << "allocation " << k << " of " << plan.size());
        RecordBlock block(shapes);
        OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
        ASSERT_EQ(S_OK, e->Skip(1));
        const Live before;
        IEnumEvents* clone = reinterpret_cast<IEnumEvents*>(0x1);
        fault::FailAllocationAfter(k);
        const HRESULT hr = e->Clone(&clone);
        fault::FailAllocationAfter(0);

        if (!LosesData(failing.what)) {
            ASSERT_EQ(S_OK, hr);
            OrvComPtr<IEnumEvents> owned = OrvComPtr<IEnumEvents>::Attach(clone);
            const std::vector<RecordShape> expected =
                WithoutEmptyBlock(ExpectedCopies(shapes), failing.record);
            EXPECT_EQ(expected, InPlaceShapes(owned.get()));
            // Same position as the source; what RemNext copies from there.
            EXPECT_EQ(From(1, WithBlocks(expected)), DrainAll(owned.get()));
            owned.reset();
            ExpectBackTo(before);
        } else {
            EXPECT_EQ(E_OUTOFMEMORY, hr);
            EXPECT_EQ(nullptr, clone);
            ExpectBackTo(before);
        }
        // The source is as it was, position included.
        EXPECT_EQ(From(1, ExpectedCopies(shapes)), DrainAll(e.get()));
    }
}

TEST_F(AllocationFaults, CopyingInit) {
    const std::vector<RecordShape> shapes = MixedRecords();
    std::vector<Planned> plan = {{Allocation::Array, 0}};
    PlanCopies(shapes, &plan);
    RecordBlock source(shapes);

    {
        CComObject<OrvEventEnum>* object = nullptr;
        ASSERT_EQ(S_OK, OrvCreateEventEnum(&object));
        OrvComPtr<IEnumEvents> e;
        ASSERT_EQ(S_OK, object->QueryInterface(IID_IEnumEvents, e.put_void()));
        ExpectPlannedCount(plan, [&] {
            ASSERT_EQ(S_OK, object->Init(source.First(), source.End(), nullptr, 3));
        });
    }

    for (std::size_t k = 1; k <= plan.size(); ++k) {
        const Planned& failing = plan[k - 1];
        SCOPED_TRACE(::testing::Message() << "allocation " << k << " of " << plan.size());
        const Live before;
        CComObject<OrvEventEnum>* object = nullptr;
        ASSERT_EQ(S_OK, OrvCreateEventEnum(&object));
        OrvComPtr<IEnumEvents> e;
        ASSERT_EQ(S_OK, object->QueryInterface(IID_IEnumEvents, e.put_void()));
        fault::FailAllocationAfter(k);
        const HRESULT hr = object->Init(source.First(), source.End(), nullptr, 3);
        fault::FailAllocationAfter(0);

        if (!LosesData(failing.what)) {
            ASSERT_EQ(S_OK, hr);
            const std::vector<RecordShape> expected =
                WithoutEmptyBlock(ExpectedCopies(shapes), failing.record);
            EXPECT_EQ(expected, InPlaceShapes(e.get()));
            EXPECT_EQ(WithBlocks(expected), DrainAll(e.get()));
            e.reset();
            ExpectBackTo(before);
            continue;
        }
        EXPECT_EQ(E_OUTOFMEMORY, hr);
        // Left without records: nothing to read, nothing in place.
        auto buffer = GarbageBuffer(1);
        ULONG fetched = 0xdeadbeef;
        EXPECT_EQ(E_FAIL, e->RemNext(1, buffer.data(), &fetched));
        EXPECT_EQ(0xdeadbeefu, fetched);
        const InPlace inPlace = ElemsOf(e.get());
        EXPECT_EQ(0u, inPlace.count);
        EXPECT_EQ(nullptr, inPlace.first);
        e.reset();
        ExpectBackTo(before);
    }
    // The source was only read.
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(shapes[i], ShapeOf(source.First()[i]));
    }
}

TEST_F(AllocationFaults, Creation) {
    const Live before;
    CComObject<OrvEventEnum>* object = reinterpret_cast<CComObject<OrvEventEnum>*>(0x1);
    fault::FailAllocationAfter(1);
    EXPECT_EQ(E_OUTOFMEMORY, OrvCreateEventEnum(&object));
    fault::FailAllocationAfter(0);
    EXPECT_EQ(nullptr, object);
    ExpectBackTo(before);
}

}  // namespace
