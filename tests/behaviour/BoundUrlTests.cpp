// What the accessor sends as its URL, and how many URLs it keeps.
#include "tests/support/FakeConnection.h"
#include "tests/support/OrvTestHelpers.h"
#include "platform/OrvAllocationFaults.h"

#include <gtest/gtest.h>

using namespace orvtest;

namespace {

const std::wstring kBadUrl = L"OrvEventLog::Init - Bad Url";

HRESULT InitWith(IOrvEventLog* accessor, const std::wstring& url) {
    OrvBstr text = OrvBstr::Copy(url.data(), static_cast<UINT>(url.size()));
    return accessor->Init(text.get());
}

// A distinct log name of the controller c1, long enough that keeping every
// one of them would show.
std::wstring LogUrl(int n) {
    return L"/c1/EVENTLOGS/" + std::to_wstring(n) + std::wstring(2000, L'x');
}

TEST(BoundUrl, AnEmbeddedNulIsABadUrlBeforeAnythingIsSent) {
    // Up to the NUL the text passes the URL rule; the tail would not.
    const std::wstring withTail(L"/c1/EVENTLOGS/1\0/../../x", 24);
    ASSERT_EQ(24u, withTail.size());
    for (const std::wstring& url : {withTail, std::wstring(L"/c1/EVENTLOGS/1\0", 16)}) {
        SCOPED_TRACE(Narrow(url));
        FakeConnection connection;
        OrvComPtr<IOrvEventLog> unbound = NewAccessor();
        EXPECT_EQ(E_INVALIDARG, InitWith(unbound.get(), url));
        EXPECT_EQ(0, connection.CreateHelperCalls());
        EXPECT_TRUE(IsLocatedError(ErrorTextOf(unbound.get()), kBadUrl, {true}));

        // A bound accessor keeps its binding and sends its own URL.
        connection.ScriptReply(L"", FakeReply::Text(L"-NoOfEvents 1"));
        OrvComPtr<IOrvEventLog> bound = NewAccessor();
        ASSERT_EQ(S_OK, InitWith(bound.get(), L"/c1/EVENTLOGS/2"));
        EXPECT_EQ(E_INVALIDARG, InitWith(bound.get(), url));
        EXPECT_TRUE(IsLocatedError(ErrorTextOf(bound.get()), kBadUrl, {true}));
        LONG count = 0;
        ASSERT_EQ(S_OK, bound->GetNumberOfEvents(nullptr, &count));
        ASSERT_EQ(1u, connection.Calls().size());
        EXPECT_EQ(L"/c1/EVENTLOGS/2", connection.Calls()[0].url);
    }
}

TEST(BoundUrl, RebindingKeepsOnlyTheBoundUrl) {
    if (!orv::platform::AllocationFaultsSupported()) {
        GTEST_SKIP() << "live strings are counted by the native platform layer";
    }
    FakeConnection connection;
    connection.ScriptReply(L"", FakeReply::Text(L"-NoOfEvents 1"));
    OrvComPtr<IOrvEventLog> accessor = NewAccessor();
    ASSERT_EQ(S_OK, InitWith(accessor.get(), LogUrl(0)));
    const long boundOnly = orv::platform::LiveBstrs();
    for (int n = 1; n <= 200; ++n) {
        ASSERT_EQ(S_OK, InitWith(accessor.get(), LogUrl(n)));
        // Back to an earlier log now and then: that string is made anew.
        if (n % 10 == 0) {
            ASSERT_EQ(S_OK, InitWith(accessor.get(), LogUrl(n / 10)));
        }
    }
    EXPECT_EQ(boundOnly, orv::platform::LiveBstrs());
    LONG count = 0;
    ASSERT_EQ(S_OK, accessor->GetNumberOfEvents(nullptr, &count));
    EXPECT_EQ(LogUrl(20), connection.Calls().back().url);
    accessor.reset();
    EXPECT_EQ(boundOnly - 1, orv::platform::LiveBstrs());
}

TEST(BoundUrl, AUrlInFlightOutlivesRebinding) {
    FakeConnection connection;
    connection.ScriptReply(L"", FakeReply::Text(L"-NoOfEvents 1"));
    OrvComPtr<IOrvEventLog> accessor = NewAccessor();
    ASSERT_EQ(S_OK, InitWith(accessor.get(), LogUrl(0)));
    std::wstring readAfterRebinding;
    const long before = orv::platform::LiveBstrs();
    connection.OnExecute([&](const RecordedCall& call) {
        // Another client thread moves the accessor while this request runs.
        for (int n = 1; n <= 50; ++n) ASSERT_EQ(S_OK, InitWith(accessor.get(), LogUrl(n)));
        readAfterRebinding.assign(call.urlSent, SysStringLen(call.urlSent));
    });
    LONG count = 0;
    ASSERT_EQ(S_OK, accessor->GetNumberOfEvents(nullptr, &count));
    EXPECT_EQ(LogUrl(0), readAfterRebinding);
    connection.OnExecute(nullptr);
    // The request's string went with the request; only the new binding
    // stays.
    EXPECT_EQ(before, orv::platform::LiveBstrs());
    ASSERT_EQ(S_OK, accessor->GetNumberOfEvents(nullptr, &count));
    EXPECT_EQ(LogUrl(50), connection.Calls().back().url);
}

}  // namespace
