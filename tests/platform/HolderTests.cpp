// The owning holders: an out-parameter received twice frees the first value,
// and the reply record frees its text on every way out. Natively the live
// BSTR count shows what was freed; under Wine, what the holder hands out
// does.
#include "connection/OrvReplyRecord.h"
#include "OrvHolders.h"
#include "platform/OrvAllocationFaults.h"

#include "CountingFakes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orv::platform::LiveBstrs;

// The BSTR half and the COM half check one rule: put() empties the holder before it hands out the
// slot, so a callee that writes through the slot can't overwrite, and so leak, the value held
// before.
TEST(Holders, PutFreesTheValueHeldBefore) {
    const long before = LiveBstrs();
    OrvBstr text = OrvBstr::Copy(L"first");
    ASSERT_TRUE(text);
    // The old text is freed by this call, not by the later write, so the count must be back at
    // before while the slot is still null.
    BSTR* slot = text.put();
    EXPECT_EQ(nullptr, *slot);
    EXPECT_EQ(before, LiveBstrs());
    *slot = SysAllocString(L"second");
    EXPECT_EQ(std::wstring(L"second"), std::wstring(text.get(), text.Length()));

    // Each fake starts with one reference of its own. Both are declared outside the block so that
    // their counts can still be read once the holder is gone.
    orv::test::CountingUnknown first, second;
    {
        OrvComPtr<IUnknown> held;
        ASSERT_EQ(S_OK, first.QueryInterface(IID_IUnknown, held.put_void()));
        EXPECT_EQ(2, first.refs());
        IUnknown** ref = held.put();
        // put() has released the first object here, taking it from 2 references to 1, before the
        // second one is asked for.
        EXPECT_EQ(nullptr, *ref);
        EXPECT_EQ(1, first.refs());
        ASSERT_EQ(S_OK, second.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ref)));
        EXPECT_EQ(2, second.refs());
    }
    // The first count has stood at 1 since put(); the second fell from 2 to 1 when held was
    // destroyed at the end of the block.
    EXPECT_EQ(1, first.refs());
    EXPECT_EQ(1, second.refs());
}

TEST(ReplyRecord, StartsEmptyAndFreesItsTextOnEveryWayOut) {
    const long before = LiveBstrs();
    {
        OrvReplyRecord reply(7);
        EXPECT_EQ(S_OK, reply->hr);
        EXPECT_EQ(VT_EMPTY, reply->data.vt);
        EXPECT_EQ(7u, reply->userDef);
        EXPECT_EQ(0u, reply->reserved);

        ASSERT_EQ(S_OK, reply.Fill(E_FAIL, L"first"));
        EXPECT_EQ(E_FAIL, reply->hr);
        ASSERT_EQ(VT_BSTR, reply->data.vt);
        EXPECT_EQ(std::wstring(L"first"), std::wstring(reply->data.bstrVal));
        // A second answer replaces the first, text and all; userDef stays.
        ASSERT_EQ(S_OK, reply.Fill(S_OK, std::wstring(L"a\0b", 3)));
        EXPECT_EQ(S_OK, reply->hr);
        // The literal has a NUL in the middle, so its length is given as 3. A copy that stopped at
        // the NUL would have length 1.
        EXPECT_EQ(3u, SysStringLen(reply->data.bstrVal));
        EXPECT_EQ(7u, reply->userDef);
        // Fill without a text still drops the earlier one: the data goes back to VT_EMPTY and the
        // count to before.
        ASSERT_EQ(S_OK, reply.Fill(S_FALSE));
        EXPECT_EQ(S_FALSE, reply->hr);
        EXPECT_EQ(VT_EMPTY, reply->data.vt);
        EXPECT_EQ(before, LiveBstrs());

        ASSERT_EQ(S_OK, reply.Fill(S_OK, L"third"));
        // Unlike Fill, which leaves userDef at 7, Clear resets it to 0 as well.
        reply.Clear();
        EXPECT_EQ(VT_EMPTY, reply->data.vt);
        EXPECT_EQ(0u, reply->userDef);
        EXPECT_EQ(before, LiveBstrs());
        ASSERT_EQ(S_OK, reply.Fill(S_OK, L"left for the destructor"));
        // One text is live here where the count works; elsewhere the count doesn't move, so
        // nothing is added.
        EXPECT_EQ(before + (orv::platform::AllocationFaultsSupported() ? 1 : 0), LiveBstrs());
    }
    EXPECT_EQ(before, LiveBstrs());
}

TEST(ReplyRecord, ATextWithoutMemoryLeavesTheVerdictAlone) {
    if (!orv::platform::AllocationFaultsSupported()) GTEST_SKIP() << "no allocation faults here";
    OrvReplyRecord reply;
    ASSERT_EQ(S_OK, reply.Fill(S_OK, L"old"));
    // Armed only after the old text has been allocated, so that the failure meets the copy of the
    // new one.
    orv::platform::FailAllocationAfter(1);
    EXPECT_EQ(E_OUTOFMEMORY, reply.Fill(E_FAIL, L"new"));
    orv::platform::FailAllocationAfter(0);
    // The new verdict is stored although Fill failed, and the old text is dropped, so "old" can't
    // be read as the text of E_FAIL.
    EXPECT_EQ(E_FAIL, reply->hr);
    EXPECT_EQ(VT_EMPTY, reply->data.vt);
}

}  // namespace
