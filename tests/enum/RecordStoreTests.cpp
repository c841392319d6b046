// The one block of a batch's arguments and strings: its strings read as
// BSTRs do (length before, NUL behind), each argument array and string has
// a place of its own, and an enumerator that adopts it hands out copies that
// are real BSTRs of the same text, freed as any other.
#include "EnumTestRecords.h"

#include "enum/OrvRecordStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

using namespace enumtest;

namespace {

TEST(RecordStore, StringsReadAsBstrsAndArraysDoNotOverlap) {
    const std::wstring texts[] = {L"", L"a", L"two words", std::wstring(254, L'x'), L"odd"};
    OrvRecordStore::Size size;
    size.AddArguments(3);
    size.AddArguments(2);
    for (const std::wstring& t : texts) size.AddString(t.size());
    OrvRecordStore store;
    ASSERT_TRUE(store.Allocate(size));
    OrvElogArgument* first = store.TakeArguments(3);
    OrvElogArgument* second = store.TakeArguments(2);
    EXPECT_EQ(first + 3, second);
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(first) % alignof(OrvElogArgument));
    const OLECHAR* previousEnd = reinterpret_cast<const OLECHAR*>(second + 2);
    for (const std::wstring& t : texts) {
        SCOPED_TRACE(t.size());
        const BSTR s = store.TakeString(t.data(), t.size());
        EXPECT_LE(reinterpret_cast<std::uintptr_t>(previousEnd),
                  reinterpret_cast<std::uintptr_t>(s) - sizeof(std::uint32_t));
        EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(s) % alignof(std::uint32_t));
        EXPECT_EQ(t.size(), SysStringLen(s));
        EXPECT_EQ(t.size() * sizeof(OLECHAR), SysStringByteLen(s));
        EXPECT_EQ(0, std::wmemcmp(t.data(), s, t.size()));
        EXPECT_EQ(0, s[t.size()]);
        previousEnd = s + t.size() + 1;
    }
}

TEST(RecordStore, AdoptedRecordsKeepTheirValuesAndAnEmptyArray) {
    RecordShape shape(1, ElogWarning, 2, 3);
    shape.arguments = {ArgumentShape::Str(L"moved"), ArgumentShape::Long(-7)};
    RecordBlock block({shape});
    OrvElogMsg* records = block.First();
    // A record that names no kinds still has an array, of no entries.
    OrvElogMsg empty = {};
    empty.arguments = static_cast<OrvElogArgument*>(CoTaskMemAlloc(0));
    ASSERT_NE(nullptr, empty.arguments);
    OrvRecordStore::Size size;
    size.AddRecord(records[0]);
    size.AddRecord(empty);
    OrvRecordStore store;
    ASSERT_TRUE(store.Allocate(size));
    store.Adopt(records[0]);
    store.Adopt(empty);
    EXPECT_NE(nullptr, empty.arguments);
    EXPECT_EQ(0u, empty.noArgs);
    EXPECT_EQ(shape, ShapeOf(records[0]));
    // The store owns them now: the block's own cleanup must not free them.
    records[0].noArgs = 0;
    records[0].arguments = nullptr;
}

TEST(RecordStore, AnEnumeratorFreesItAndHandsOutRealCopies) {
    OrvRecordStore::Size size;
    size.AddArguments(1);
    size.AddString(4);
    OrvRecordStore store;
    ASSERT_TRUE(store.Allocate(size));
    OrvElogMsg* records = OrvAllocateRecords(1);
    ASSERT_NE(nullptr, records);
    records[0].noArgs = 1;
    records[0].arguments = store.TakeArguments(1);
    records[0].arguments[0].msgDef = ElogStr;
    records[0].arguments[0].theArg.argStr = store.TakeString(L"text", 4);

    CComObject<OrvEventEnum>* object = nullptr;
    ASSERT_EQ(S_OK, OrvCreateEventEnum(&object));
    ASSERT_EQ(S_OK, object->Init(records, records + 1, nullptr, OrvEventEnum::kOwned));
    object->AdoptBatch(static_cast<OrvRecordStore&&>(store), nullptr, 0);
    OrvComPtr<IEnumEvents> e;
    ASSERT_EQ(S_OK, object->QueryInterface(IID_IEnumEvents, e.put_void()));
    OrvElogMsg copy = {};
    ULONG fetched = 0;
    ASSERT_EQ(S_OK, e->RemNext(1, &copy, &fetched));
    ASSERT_EQ(1u, fetched);
    ASSERT_EQ(1u, copy.noArgs);
    EXPECT_EQ(std::wstring(L"text"), std::wstring(copy.arguments[0].theArg.argStr,
                                                 SysStringLen(copy.arguments[0].theArg.argStr)));
    OrvFreeElogMsgContents(copy);  // a real BSTR and block, as the caller's
    // Releasing the enumerator frees the array and the store; a leak or a
    // free of a store string shows in the sanitizer builds and under
    // valgrind.
}

}  // namespace
