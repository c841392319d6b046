// Every record that leaves an enumerator is a deep copy owned by the caller:
// its own argument block from the task allocator and its own strings.
#include "EnumTestRecords.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace enumtest;

namespace {

// Every byte of the union, whatever its width on this platform.
bool ValueIsZero(const OrvElogArgumentUnion& value) {
    // The reference value is cleared with memset because an initialiser may set only one member of
    // a union, while memcmp looks at all the bytes.
    OrvElogArgumentUnion cleared;
    std::memset(&cleared, 0, sizeof cleared);
    return std::memcmp(&cleared, &value, sizeof value) == 0;
}

TEST(RecordCopy, CallerOwnsEveryPartOfItsCopy) {
    RecordBlock block(NumberedRecords(2));
    OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
    const InPlace inPlace = ElemsOf(e.get());
    ASSERT_EQ(2u, inPlace.count);
    // Taken before any copy is made, so that the later comparisons show whether copying or freeing
    // changed the enumerator's own record.
    const RecordShape kept = ShapeOf(inPlace.first[0]);

    // Left uninitialised on purpose: RemNext treats the slot as pure output and must not read or
    // free what is in it.
    OrvElogMsg copy;
    ASSERT_EQ(S_OK, e->RemNext(1, &copy, nullptr));
    EXPECT_EQ(kept, ShapeOf(copy));
    EXPECT_NE(inPlace.first[0].arguments, copy.arguments);
    // The kind must be known before argStr is read, since theArg is a union; the ASSERT ends the
    // test before another member could be taken for a pointer.
    ASSERT_EQ(ElogStr, copy.arguments[1].msgDef);
    EXPECT_NE(inPlace.first[0].arguments[1].theArg.argStr, copy.arguments[1].theArg.argStr);

    // The caller frees its copy the documented way; the enumerator's record
    // is untouched and the next copy of it is as good as the first.
    FreeRecordCopy(copy);
    EXPECT_EQ(kept, ShapeOf(inPlace.first[0]));
    // Without the Reset the next RemNext would deliver the second record, which cannot equal kept.
    ASSERT_EQ(S_OK, e->Reset());
    OrvElogMsg again;
    ASSERT_EQ(S_OK, e->RemNext(1, &again, nullptr));
    EXPECT_EQ(kept, ShapeOf(again));
    FreeRecordCopy(again);
}

// One argument as it goes into the enumerator and as it must read back from the copy. The two
// differ where a copy drops something: the text behind an embedded NUL, or the value of a kind
// other than float, long and string.
struct ArgumentCase {
    const char* name;
    ArgumentShape source;
    ArgumentShape copied;
};

TEST(RecordCopy, ArgumentsByKind) {
    const ArgumentCase cases[] = {
        {"float", ArgumentShape::Float(2.5f), ArgumentShape::Float(2.5f)},
        {"negative float", ArgumentShape::Float(-1e30f), ArgumentShape::Float(-1e30f)},
        {"long", ArgumentShape::Long(-7), ArgumentShape::Long(-7)},
        {"long min", ArgumentShape::Long(LONG(0x80000000)), ArgumentShape::Long(LONG(0x80000000))},
        {"string", ArgumentShape::Str(L"two words"), ArgumentShape::Str(L"two words")},
        {"embedded NUL", ArgumentShape::Str(std::wstring(L"ab\0cd", 5)), ArgumentShape::Str(L"ab")},
        {"leading NUL", ArgumentShape::Str(std::wstring(L"\0x", 2)), ArgumentShape::Str(L"")},
        {"empty string", ArgumentShape::Str(L""), ArgumentShape::Str(L"")},
        {"null string", ArgumentShape::NullStr(), ArgumentShape::NullStr()},
        {"no type", ArgumentShape::Other(ElogNoParamType, 0x12345678),
         ArgumentShape::Other(ElogNoParamType, 0)},
        {"beyond the enumeration", ArgumentShape::Other(7, 0x7fffffff),
         ArgumentShape::Other(7, 0)},
        {"negative kind", ArgumentShape::Other(-1, 5),
         ArgumentShape::Other(-1, 0)},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordShape shape{500};
        // The tested argument sits between two longs, so that a copy that stops or loses its place
        // at an odd kind shows in the neighbours. For "no type" the copy must read 1, the cleared
        // value, 3.
        shape.arguments = {ArgumentShape::Long(1), c.source, ArgumentShape::Long(3)};
        RecordBlock block({shape});
        OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
        OrvElogMsg copy;
        ASSERT_EQ(S_OK, e->RemNext(1, &copy, nullptr));
        ASSERT_EQ(3u, copy.noArgs);
        // Starts from the source and changes only the middle argument, so every other part of the
        // shape has to come through as it was.
        RecordShape expected = shape;
        expected.arguments[1] = c.copied;
        EXPECT_EQ(expected, ShapeOf(copy));
        // For these kinds nothing says which union member is in use, so the whole value must be
        // zero and not just one member. Kind 7 with 0x7fffffff keeps its kind 7 and loses the
        // value.
        if (c.copied.kind != ElogFloat && c.copied.kind != ElogLong && c.copied.kind != ElogStr) {
            EXPECT_TRUE(ValueIsZero(copy.arguments[1].theArg));
        }
        if (c.copied.kind == ElogStr && !c.copied.nullText) {
            // SysStringLen reads the stored length and does not look for a NUL. The five
            // characters ab, NUL, cd must therefore report 2 here; a copy that kept the tail would
            // report 5.
            EXPECT_EQ(c.copied.text.size(), SysStringLen(copy.arguments[1].theArg.argStr));
        }
        FreeRecordCopy(copy);
    }
}

TEST(RecordCopy, FloatsKeepTheirExactBits) {
    // Signalling and quiet NaNs with payloads, a denormal, negative zero.
    const ULONG bits[] = {0x7FA00001u, 0xFF800123u, 0x7FC0BEEFu, 0x00000001u, 0x80000000u};
    for (ULONG b : bits) {
        OrvElogArgument source[1] = {};
        source[0].msgDef = ElogFloat;
        // The bits go in and come out by memcpy. Passing a signalling NaN through a float register
        // can quiet it, and comparing as floats would fail for a NaN and take negative zero for
        // zero.
        std::memcpy(&source[0].theArg.argFloat, &b, sizeof b);
        OrvElogMsg record = {};
        record.noArgs = 1;
        record.arguments = source;
        OrvElogMsg copy;
        // The policy is called directly, in the order init, copy, destroy. Only the copy is ever
        // destroyed, which is why the source array may live on the stack.
        _OrvCopyOrvElogMsg::init(&copy);
        ASSERT_EQ(S_OK, _OrvCopyOrvElogMsg::copy(&copy, &record));
        ULONG copied = 0;
        std::memcpy(&copied, &copy.arguments[0].theArg.argFloat, sizeof copied);
        EXPECT_EQ(b, copied) << std::hex << b;
        _OrvCopyOrvElogMsg::destroy(&copy);
    }
}

TEST(RecordCopy, EveryFieldOfTheRecord) {
    // The numbers differ from each other and several have the top bit set, so a swapped, narrowed
    // or left-out field changes the shape.
    RecordShape shape{0xFFFFFFFFu, ElogError, 0xFEDCBA98u, 0x01234567u, {0x89ABCDEFu, 0x7FFFFFFFu}};
    shape.arguments = {ArgumentShape::Str(L"x")};
    RecordShape other{1, ElogTypeAll};
    other.arguments = {};
    RecordBlock block({shape, other});
    OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
    EXPECT_EQ((std::vector<RecordShape>{shape, other}), DrainAll(e.get()));
}

TEST(RecordCopy, NoArgumentsStillGivesABlockToFree) {
    RecordShape none{7};
    RecordBlock block({none});
    OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
    // Counted once the enumerator exists, so that only the caller's copy can raise the number.
    const long blocksBefore = orv::platform::LiveTaskMemoryBlocks();
    OrvElogMsg copy;
    ASSERT_EQ(S_OK, e->RemNext(1, &copy, nullptr));
    EXPECT_EQ(0u, copy.noArgs);
    EXPECT_NE(nullptr, copy.arguments);
    if (orv::platform::AllocationFaultsSupported()) {
        EXPECT_EQ(blocksBefore + 1, orv::platform::LiveTaskMemoryBlocks());
    }
    // With no arguments there are no strings to free, so releasing the block alone gives back the
    // whole copy.
    CoTaskMemFree(copy.arguments);
    EXPECT_EQ(blocksBefore, orv::platform::LiveTaskMemoryBlocks());
}

TEST(RecordCopy, ArgumentsClaimedWithoutABlockCopyAsNone) {
    RecordShape broken{8};
    broken.arguments = {ArgumentShape::Long(1), ArgumentShape::Str(L"lost")};
    // Makes the record claim two arguments while its pointer is null; the two ASSERTs below
    // confirm that before the copy is tried.
    broken.hasArgumentBlock = false;
    RecordBlock block({broken});
    ASSERT_EQ(2u, block.First()->noArgs);
    ASSERT_EQ(nullptr, block.First()->arguments);
    OrvComPtr<IEnumEvents> e = MakeEnumerator(block, 2);
    OrvElogMsg copy;
    ASSERT_EQ(S_OK, e->RemNext(1, &copy, nullptr));
    EXPECT_EQ(8u, copy.sequenceNumber);
    // The count drops from 2 to 0 so that a caller looping over noArgs never reaches into a
    // missing array. The record itself is still delivered, with its number 8.
    EXPECT_EQ(0u, copy.noArgs);
    FreeRecordCopy(copy);
}

TEST(CopyPolicy, InitMakesGarbageSafeToDestroy) {
    auto garbage = GarbageBuffer(1);
    _OrvCopyOrvElogMsg::init(&garbage[0]);
    EXPECT_EQ(0u, garbage[0].noArgs);
    EXPECT_EQ(nullptr, garbage[0].arguments);
    _OrvCopyOrvElogMsg::destroy(&garbage[0]);  // frees nothing, crashes on nothing
}

TEST(CopyPolicy, CopyLeavesTheSourceAndDestroyFreesOnlyTheCopy) {
    std::vector<RecordShape> shapes = NumberedRecords(1);
    RecordBlock block(shapes);
    // Both counts already include the source's own strings and block, so coming back to them means
    // that exactly the copy was freed.
    const long bstrs = orv::platform::LiveBstrs();
    const long blocks = orv::platform::LiveTaskMemoryBlocks();
    OrvElogMsg copy;
    _OrvCopyOrvElogMsg::init(&copy);
    ASSERT_EQ(S_OK, _OrvCopyOrvElogMsg::copy(&copy, block.First()));
    EXPECT_EQ(shapes[0], ShapeOf(copy));
    _OrvCopyOrvElogMsg::destroy(&copy);
    EXPECT_EQ(bstrs, orv::platform::LiveBstrs());
    EXPECT_EQ(blocks, orv::platform::LiveTaskMemoryBlocks());
    // Reads the source after the copy is gone; a string or block shared between the two would be
    // freed memory by now.
    EXPECT_EQ(shapes[0], ShapeOf(*block.First()));
    // Destroy frees but does not clear: the fields keep their values.
    EXPECT_EQ(3u, copy.noArgs);
    // Only plain numbers may be read at this point. The argument block is freed, so giving copy to
    // ShapeOf or to destroy again would touch released memory.
    EXPECT_EQ(shapes[0].sequenceNumber, copy.sequenceNumber);
}

TEST(CopyPolicy, ArgumentCountBeyondTheAddressRange) {
    // On 32 bits noArgs * 8 wraps around: a count that cannot have a block
    // must fail the copy instead of allocating the wrapped size.
    if (sizeof(std::size_t) != 4) GTEST_SKIP() << "only 32-bit sizes wrap at this count";
    OrvElogArgument one = {ElogLong, {}};
    OrvElogMsg source = {};
    // 0x20000001 * 8 is 0x100000008, which leaves 8 in 32 bits: room for the single argument that
    // really exists, while the copy loop would go on far beyond it.
    source.noArgs = 0x20000001u;  // * 8 wraps to 8
    source.arguments = &one;
    auto garbage = GarbageBuffer(1);
    _OrvCopyOrvElogMsg::init(&garbage[0]);
    EXPECT_EQ(E_OUTOFMEMORY, _OrvCopyOrvElogMsg::copy(&garbage[0], &source));
    // A failed copy leaves the target as init made it, with no count that lacks a block.
    EXPECT_EQ(0u, garbage[0].noArgs);
    EXPECT_EQ(nullptr, garbage[0].arguments);
}

}  // namespace
