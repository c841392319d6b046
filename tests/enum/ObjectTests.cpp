// The enumerator as an object: creation, Init's modes and ownership, its
// interfaces and identity, the module lock and the keeper.
#include "CountingKeeper.h"
#include "EnumTestRecords.h"

#include "connection/OrvConnection.h"
#include "framework/CAtlModule.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace enumtest;
namespace fault = orv::platform;

namespace {

TEST(Creation, GivesAnObjectWithoutReferencesOrRecords) {
    EXPECT_EQ(E_POINTER, OrvCreateEventEnum(nullptr));

    CAtlModule& module = TestModule();
    const LONG locks = module.GetLockCount();
    CComObject<OrvEventEnum>* object = nullptr;
    ASSERT_EQ(S_OK, OrvCreateEventEnum(&object));
    ASSERT_NE(nullptr, object);
    // It counts on the module from creation on, before any reference.
    EXPECT_EQ(locks + 1, module.GetLockCount());
    EXPECT_EQ(1u, object->AddRef());
    EXPECT_EQ(2u, object->AddRef());
    EXPECT_EQ(1u, object->Release());
    EXPECT_EQ(0u, object->Release());
    EXPECT_EQ(locks, module.GetLockCount());

    // A creator that cannot go on deletes the object itself.
    ASSERT_EQ(S_OK, OrvCreateEventEnum(&object));
    EXPECT_EQ(locks + 1, module.GetLockCount());
    delete object;
    EXPECT_EQ(locks, module.GetLockCount());
}

TEST(Lifetime, EveryLiveEnumeratorHoldsTheModule) {
    CAtlModule& module = TestModule();
    const LONG locks = module.GetLockCount();
    RecordBlock block(NumberedRecords(2));
    OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
    EXPECT_EQ(locks + 1, module.GetLockCount());
    OrvComPtr<IOrvEnumInternal> internal;
    ASSERT_EQ(S_OK, e->QueryInterface(IID_IOrvEnumInternal, internal.put_void()));
    EXPECT_EQ(locks + 1, module.GetLockCount());
    OrvComPtr<IEnumEvents> clone;
    ASSERT_EQ(S_OK, e->Clone(clone.put()));
    EXPECT_EQ(locks + 2, module.GetLockCount());
    e.reset();
    EXPECT_EQ(locks + 2, module.GetLockCount());  // the internal reference keeps it
    internal.reset();
    EXPECT_EQ(locks + 1, module.GetLockCount());
    clone.reset();
    EXPECT_EQ(locks, module.GetLockCount());
}

TEST(Interfaces, InternalAndBackAreTheSameObject) {
    RecordBlock block(NumberedRecords(3));
    OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);

    OrvComPtr<IOrvEnumInternal> internal;
    ASSERT_EQ(S_OK, e->QueryInterface(IID_IOrvEnumInternal, internal.put_void()));
    ULONG count = 0;
    OrvElogMsg* first = nullptr;
    ASSERT_EQ(S_OK, internal->GetElems(&count, &first));
    EXPECT_EQ(3u, count);
    EXPECT_EQ(101u, first[1].sequenceNumber);

    OrvComPtr<IEnumEvents> back;
    ASSERT_EQ(S_OK, internal->QueryInterface(IID_IEnumEvents, back.put_void()));
    EXPECT_EQ(e.get(), back.get());

    OrvComPtr<IUnknown> fromEnum, fromInternal;
    ASSERT_EQ(S_OK, e->QueryInterface(IID_IUnknown, fromEnum.put_void()));
    ASSERT_EQ(S_OK, internal->QueryInterface(IID_IUnknown, fromInternal.put_void()));
    EXPECT_EQ(fromEnum.get(), fromInternal.get());
    EXPECT_EQ(static_cast<IUnknown*>(e.get()), fromEnum.get());

    OrvComPtr<IOrvEnumInternal> again;
    ASSERT_EQ(S_OK, back->QueryInterface(IID_IOrvEnumInternal, again.put_void()));
    EXPECT_EQ(internal.get(), again.get());

    // Both interfaces count on the one object.
    EXPECT_EQ(7u, internal->AddRef());  // e, internal, back, 2 IUnknown, again, this one
    EXPECT_EQ(6u, e->Release());
}

TEST(Interfaces, EverythingElseIsRefused) {
    RecordBlock block(NumberedRecords(1));
    OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
    OrvComPtr<IOrvEnumInternal> internal;
    ASSERT_EQ(S_OK, e->QueryInterface(IID_IOrvEnumInternal, internal.put_void()));
    const IID* refused[] = {&IID_IOrvEventLog, &IID_IOrvSubscribe, &IID_IOrvHelperBase,
                            &IID_IClassFactory, &IID_IOrvBase,     &IID_IOrvHelper,
                            &IID_IOrvEventSink, &CLSID_OrvEventLog};
    for (const IID* iid : refused) {
        void* p = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(E_NOINTERFACE, e->QueryInterface(*iid, &p));
        EXPECT_EQ(nullptr, p);
        p = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(E_NOINTERFACE, internal->QueryInterface(*iid, &p));
        EXPECT_EQ(nullptr, p);
    }
    EXPECT_EQ(E_POINTER, e->QueryInterface(IID_IEnumEvents, nullptr));
    EXPECT_EQ(E_POINTER, internal->QueryInterface(IID_IEnumEvents, nullptr));
    // No reference leaked from the refusals: only e and internal hold it.
    EXPECT_EQ(3u, e->AddRef());
    EXPECT_EQ(2u, e->Release());
}

TEST(Keeper, HeldForTheEnumeratorsLife) {
    CountingKeeper keeper;
    {
        RecordBlock block(NumberedRecords(2));
        OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2, &keeper);
        EXPECT_EQ(2, keeper.refs);
        EXPECT_EQ(1, keeper.addRefs);
        EXPECT_EQ(0, keeper.releases);
        EXPECT_EQ(2u, DrainSequenceNumbers(e.get()).size());
    }
    EXPECT_EQ(1, keeper.refs);
    EXPECT_EQ(1, keeper.releases);
}

TEST(Keeper, ASecondInitSwapsOrKeepsIt) {
    CountingKeeper a, b;
    RecordBlock first(NumberedRecords(2));
    RecordBlock second(NumberedRecords(1, 700));
    CComObject<OrvEventEnum>* object = nullptr;
    ASSERT_EQ(S_OK, OrvCreateEventEnum(&object));
    OrvComPtr<IEnumEvents> e;
    ASSERT_EQ(S_OK, object->QueryInterface(IID_IEnumEvents, e.put_void()));

    ASSERT_EQ(S_OK, object->Init(first.First(), first.End(), &a, 0));
    EXPECT_EQ(2, a.refs);
    ASSERT_EQ(S_OK, object->Init(first.First(), first.End(), &a, 0));
    EXPECT_EQ(2, a.refs);
    EXPECT_EQ(1, a.addRefs);  // the same keeper is not taken twice
    ASSERT_EQ(S_OK, object->Init(second.First(), second.End(), &b, 0));
    EXPECT_EQ(1, a.refs);
    EXPECT_EQ(2, b.refs);
    EXPECT_EQ((std::vector<ULONG>{700}), DrainSequenceNumbers(e.get()));
    ASSERT_EQ(S_OK, object->Init(second.First(), second.End(), nullptr, 0));
    EXPECT_EQ(1, b.refs);
}

TEST(Init, AdoptingOwnsTheBlockAndFreesItWithTheEnumerator) {
    const long bstrs = fault::LiveBstrs();
    const long blocks = fault::LiveTaskMemoryBlocks();
    {
        RecordBlock block(NumberedRecords(4));
        OrvElogMsg* const handedOver = block.First();
        OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
        EXPECT_EQ(nullptr, block.First());  // handed over
        const InPlace inPlace = ElemsOf(e.get());
        EXPECT_EQ(handedOver, inPlace.first);
        EXPECT_EQ(4u, inPlace.count);
        EXPECT_EQ(NumberedRecords(4), DrainAll(e.get()));
    }
    // Everything the records owned went with the enumerator (the sanitizer
    // build also sees the block itself).
    EXPECT_EQ(bstrs, fault::LiveBstrs());
    EXPECT_EQ(blocks, fault::LiveTaskMemoryBlocks());
}

TEST(Init, CopyingLeavesTheSourceWithTheCaller) {
    RecordBlock block(NumberedRecords(3));
    const long bstrs = fault::LiveBstrs();
    const long blocks = fault::LiveTaskMemoryBlocks();
    {
        OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 3);
        const InPlace inPlace = ElemsOf(e.get());
        EXPECT_NE(block.First(), inPlace.first);
        ASSERT_EQ(3u, inPlace.count);
        for (ULONG i = 0; i < 3; ++i) {
            EXPECT_NE(block.First()[i].arguments, inPlace.first[i].arguments);
        }
        EXPECT_EQ(NumberedRecords(3), DrainAll(e.get()));
    }
    EXPECT_EQ(bstrs, fault::LiveBstrs());
    EXPECT_EQ(blocks, fault::LiveTaskMemoryBlocks());
    for (ULONG i = 0; i < 3; ++i) EXPECT_EQ(NumberedRecords(3)[i], ShapeOf(block.First()[i]));
}

TEST(Init, WithoutTheOwnFlagTheArrayStaysTheCallers) {
    RecordBlock block(NumberedRecords(3));
    {
        OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 0);
        EXPECT_EQ(block.First(), ElemsOf(e.get()).first);
        EXPECT_EQ(NumberedRecords(3), DrainAll(e.get()));
    }
    // Still whole after the enumerator is gone; the block frees it (a double
    // free would show in the sanitizer build).
    for (ULONG i = 0; i < 3; ++i) EXPECT_EQ(NumberedRecords(3)[i], ShapeOf(block.First()[i]));
}

TEST(Init, CopyingAnEmptyRangeGivesAnEmptyArrayOfItsOwn) {
    RecordBlock block(NumberedRecords(0));
    OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 3);
    const InPlace inPlace = ElemsOf(e.get());
    EXPECT_NE(nullptr, inPlace.first);
    EXPECT_NE(block.First(), inPlace.first);
    EXPECT_EQ(0u, inPlace.count);
    auto buffer = GarbageBuffer(1);
    ULONG fetched = 0xdeadbeef;
    EXPECT_EQ(S_FALSE, e->RemNext(1, buffer.data(), &fetched));
    EXPECT_EQ(0u, fetched);
}

struct RangeCase {
    const char* name;
    int first;  // index into the block, -1 for null
    int end;
};

TEST(Init, RefusesARangeThatIsNone) {
    const RangeCase cases[] = {
        {"null end", 0, -1}, {"null first", -1, 2}, {"reversed", 2, 0}};
    const ULONG modes[] = {0, 2, 3};
    for (const RangeCase& c : cases) {
        for (ULONG mode : modes) {
            SCOPED_TRACE(::testing::Message() << c.name << " mode " << mode);
            RecordBlock block(NumberedRecords(3));
            CountingKeeper keeper;
            CComObject<OrvEventEnum>* object = nullptr;
            ASSERT_EQ(S_OK, OrvCreateEventEnum(&object));
            OrvComPtr<IEnumEvents> e;
            ASSERT_EQ(S_OK, object->QueryInterface(IID_IEnumEvents, e.put_void()));
            OrvElogMsg* first = c.first < 0 ? nullptr : block.First() + c.first;
            OrvElogMsg* end = c.end < 0 ? nullptr : block.First() + c.end;
            EXPECT_EQ(E_INVALIDARG, object->Init(first, end, &keeper, mode));
            EXPECT_EQ(1, keeper.refs);
            OrvElogMsg record;
            ULONG fetched = 0xdeadbeef;
            EXPECT_EQ(E_FAIL, e->RemNext(1, &record, &fetched));
            EXPECT_EQ(0xdeadbeefu, fetched);
        }
    }
}

TEST(Init, ASecondInitGivesUpTheFirstRecords) {
    const long bstrs = fault::LiveBstrs();
    const long blocks = fault::LiveTaskMemoryBlocks();
    {
        RecordBlock first(NumberedRecords(3));
        RecordBlock second(NumberedRecords(2, 900));
        CComObject<OrvEventEnum>* object = nullptr;
        ASSERT_EQ(S_OK, OrvCreateEventEnum(&object));
        OrvComPtr<IEnumEvents> e;
        ASSERT_EQ(S_OK, object->QueryInterface(IID_IEnumEvents, e.put_void()));
        ASSERT_EQ(S_OK, object->Init(first.First(), first.End(), nullptr, 2));
        first.Release();
        EXPECT_EQ(S_OK, e->Skip(1));
        ASSERT_EQ(S_OK, object->Init(second.First(), second.End(), nullptr, 2));
        OrvElogMsg* const adopted = second.Release();
        EXPECT_EQ((std::vector<ULONG>{900, 901}), DrainSequenceNumbers(e.get()));

        // Given its own block again, it keeps it instead of freeing it.
        ASSERT_EQ(S_OK, object->Init(adopted, adopted + 2, nullptr, 2));
        EXPECT_EQ((std::vector<ULONG>{900, 901}), DrainSequenceNumbers(e.get()));

        // Copying its own records: the copy is made before the old array goes.
        ASSERT_EQ(S_OK, object->Init(adopted, adopted + 2, nullptr, 3));
        const InPlace copied = ElemsOf(e.get());
        EXPECT_NE(adopted, copied.first);
        EXPECT_EQ(2u, copied.count);
        EXPECT_EQ(NumberedRecords(2, 900), DrainAll(e.get()));
    }
    EXPECT_EQ(bstrs, fault::LiveBstrs());
    EXPECT_EQ(blocks, fault::LiveTaskMemoryBlocks());
}

TEST(RecordArrays, ZeroFilledOrNone) {
    OrvElogMsg* three = OrvAllocateRecords(3);
    ASSERT_NE(nullptr, three);
    unsigned char zero[3 * sizeof(OrvElogMsg)] = {};
    EXPECT_EQ(0, std::memcmp(zero, three, sizeof zero));
    OrvFreeRecords(three);

    OrvElogMsg* none = OrvAllocateRecords(0);
    EXPECT_NE(nullptr, none);
    OrvFreeRecords(none);

    const std::size_t most = static_cast<std::size_t>(-1) / sizeof(OrvElogMsg);
    EXPECT_EQ(nullptr, OrvAllocateRecords(most + 1));
    EXPECT_EQ(nullptr, OrvAllocateRecords(static_cast<std::size_t>(-1)));
    OrvFreeRecords(nullptr);
}

TEST(RecordArrays, DestroyFreesWhatARecordOwns) {
    std::vector<RecordShape> shapes = NumberedRecords(1);
    shapes[0].arguments.push_back(ArgumentShape::Str(L"second"));
    shapes[0].arguments.push_back(ArgumentShape::NullStr());
    shapes[0].arguments.push_back(ArgumentShape::Other(ElogNoParamType, 0));
    const long bstrs = fault::LiveBstrs();
    const long blocks = fault::LiveTaskMemoryBlocks();
    RecordBlock block(shapes);
    if (fault::AllocationFaultsSupported()) {
        EXPECT_EQ(bstrs + 2, fault::LiveBstrs());
        EXPECT_EQ(blocks + 1, fault::LiveTaskMemoryBlocks());
    }
    OrvElogMsg* records = block.Release();
    OrvDestroyRecord(records[0]);
    EXPECT_EQ(bstrs, fault::LiveBstrs());
    EXPECT_EQ(blocks, fault::LiveTaskMemoryBlocks());
    // The fields keep their values; only what they pointed to is gone.
    EXPECT_EQ(shapes[0].sequenceNumber, records[0].sequenceNumber);
    EXPECT_EQ(6u, records[0].noArgs);
    OrvFreeRecords(records);
}

}  // namespace
