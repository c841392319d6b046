// The reader against a component whose enumerators are not in its process:
// it copies the records with RemNext, reads the same events as in place,
// and frees every copy, with its batch and on every failure.
#include "AutomationFixture.h"
#include "ProxyLikeComponent.h"
#include "tests/reliability/FailingMallocSpy.h"

#include <vector>

namespace autotest {
namespace {

using CopiedRecords = ReaderTest;

TEST_F(CopiedRecords, ReadReadNewestAndReadTableGiveWhatTheyGiveInPlace) {
    ProxyLikeComponent component;
    ASSERT_EQ(S_OK, component.Register());
    OpenReader();
    VARIANT f;
    V_VT(&f) = VT_R4;
    V_R4(&f) = 2.5f;
    const ULONG posted = Post(5, {Arg::Raw(f), L"x"});

    // More than one RemNext's worth: the copies of each follow each other.
    OrvComPtr<IDispatch> first = Call(reader.get(), L"Read", {300}).Object();
    EXPECT_EQ(Range(1, 300), SequencesOf(first.get()));
    EXPECT_FALSE(Get(first.get(), L"Last").Bool());
    EXPECT_GE(component.RemNextCalls(), 2u);
    // Copied, the batch needs its enumerator no more, while its events live.
    EXPECT_EQ(0u, component.LiveEnumerators());

    OrvComPtr<IDispatch> next = Call(reader.get(), L"Read").Object();
    OrvComPtr<IDispatch> event = Call(next.get(), L"Item", {1}).Object();
    ASSERT_TRUE(event);
    EXPECT_EQ(static_cast<LONG>(posted), Get(event.get(), L"Sequence").Long());
    EXPECT_EQ(L"warning", Get(event.get(), L"TypeName").Text());
    EXPECT_EQ(2.5, Get(event.get(), L"Argument", {0}).Double());
    EXPECT_EQ(L"x", Get(event.get(), L"Argument", {1}).Text());

    OrvComPtr<IDispatch> newest = Call(reader.get(), L"ReadNewest", {3}).Object();
    EXPECT_EQ((std::vector<LONG>{static_cast<LONG>(posted), 300, 299}),
              SequencesOf(newest.get()));

    ASSERT_EQ(S_OK, Put(reader.get(), L"Position", 299).hr);
    const Outcome table = Call(reader.get(), L"ReadTable", {10});
    const Table cells = TableOf(table.value);
    ASSERT_TRUE(cells.array);
    EXPECT_EQ(2, cells.rowUpper);
    EXPECT_EQ(7, cells.columnUpper);
    LONG at[2] = {2, 7};
    Outcome text;
    EXPECT_EQ(S_OK, SafeArrayGetElement(cells.array, at, &text.value));
    EXPECT_EQ(L"x", text.Text());
    // The stand-in goes first: nothing of the reader may reach it after.
    reader.reset();
}

// Under a malloc spy that fails the k-th allocation of the test's thread,
// for every k that a Read of two RemNexts' worth meets: each read either
// succeeds or fails leaving Position where it was, and once the reader and
// what it gave are released no block of task memory is left.
TEST_F(CopiedRecords, EveryCopyIsFreedWithItsBatchAndOnEveryFailure) {
    static orvrel::FailingMallocSpy spy;
    ASSERT_EQ(S_OK, orvrel::FailingMallocSpy::Register(&spy));
    struct Revoke {
        ~Revoke() { orvrel::FailingMallocSpy::Revoke(); }
    } revoke;
    ProxyLikeComponent component;
    ASSERT_EQ(S_OK, component.Register());
    unsigned long failed = 0;
    for (unsigned long k = 0;; ++k) {  // 0 fails nothing
        SCOPED_TRACE(k);
        OrvComPtr<IDispatch> opened = NewReader();
        ASSERT_EQ(S_OK, Call(opened.get(), L"Open", {url.c_str()}).hr);
        // The simulator makes its history on the first read, and keeps it.
        if (k == 0) {
            ASSERT_EQ(S_OK, Call(opened.get(), L"Read", {1}).hr);
        }
        ASSERT_EQ(S_OK, Put(opened.get(), L"Position", 10).hr);
        bool succeeded = false;
        {
            spy.Arm(k);
            const Outcome read = Call(opened.get(), L"Read", {280});
            spy.Disarm();
            succeeded = SUCCEEDED(read.hr);
            if (succeeded) {
                EXPECT_EQ(280, Get(read.Object().get(), L"Count").Long());
                EXPECT_EQ(290, Get(opened.get(), L"Position").Long());
            } else {
                ++failed;
                EXPECT_EQ(DISP_E_EXCEPTION, read.hr);
                EXPECT_EQ(10, Get(opened.get(), L"Position").Long());
            }
        }
        opened.reset();
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(0u, spy.LiveBlocks()) << "blocks of task memory left";
        if (k > 0 && !spy.Fired()) break;
        if (k == 0) {
            ASSERT_TRUE(succeeded);
        }
    }
    EXPECT_GE(component.RemNextCalls(), 2u);
    EXPECT_GT(failed, 0u);
}

}  // namespace
}  // namespace autotest
