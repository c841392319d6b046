// The accessor built with text buffers far smaller than the product's (a
// message of 15 characters, a location suffix of 23, a request's arguments
// of 39): a message or a location that does not fit is cut where it does no
// harm, and request arguments that do not fit are never sent.
#include "eventlog/COrvEventLog.h"
#include "framework/CComObject.h"
#include "framework/OrvCreator.h"
#include "OrvHolders.h"
#include "tests/support/FakeConnection.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using orvtest::FakeConnection;
using orvtest::FakeReply;

namespace {

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

class SmallBuffers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(S_OK, OrvCreateInstance<CComObject<COrvEventLog>>(IID_IOrvEventLog,
                                                                    accessor.put_void()));
    }
    std::string ErrorText() {
        OrvComPtr<IOrvHelperBase> base;
        OrvBstr text;
        if (FAILED(accessor->QueryInterface(IID_IOrvHelperBase, base.put_void()))) {
            ADD_FAILURE() << "no IOrvHelperBase";
        } else {
            EXPECT_EQ(S_OK, base->GetLastErrorInfo(text.put()));
        }
        return Narrow(std::wstring(text.get() ? text.get() : L"", text.Length()));
    }
    HRESULT Init(const wchar_t* url) {
        OrvBstr u = OrvBstr::Copy(url);
        return accessor->Init(u.get());
    }

    FakeConnection connection;
    OrvComPtr<IOrvEventLog> accessor;
};

TEST_F(SmallBuffers, AMessageAndItsLocationAreCutToTheirBuffers) {
    EXPECT_EQ(E_INVALIDARG, Init(L"x"));
    // The message keeps its first 15 characters; the file name is cut so
    // that the line and its brackets stay whole.
    EXPECT_TRUE(std::regex_match(ErrorText(), std::regex(R"(OrvEventLog::In:OrvEven\[[0-9]+\]; )")))
        << ErrorText();
}

TEST_F(SmallBuffers, ALocationWithoutColonIsCutTheSameWay) {
    connection.ScriptReply(L"", FakeReply::Text(L"no", static_cast<HRESULT>(0x80040999)));
    ASSERT_EQ(S_OK, Init(L"/c1/EVENTLOGS/1"));
    LONG n = 0;
    EXPECT_EQ(static_cast<HRESULT>(0x80040999), accessor->GetNumberOfEvents(nullptr, &n));
    EXPECT_TRUE(std::regex_match(ErrorText(), std::regex(R"(noOrvEven\[[0-9]+\]; )")))
        << ErrorText();
}

TEST_F(SmallBuffers, ArgumentsThatDoNotFitAreNeverSent) {
    connection.ScriptReply(L"Log", FakeReply::Text(L"-NoMess,All 0,1\t"));
    ASSERT_EQ(S_OK, Init(L"/c1/EVENTLOGS/1"));
    // 35 characters fit.
    OrvRetrievalParams fits = {0, {}, -1, 0};
    OrvComPtr<IEnumEvents> events;
    EXPECT_EQ(S_OK, accessor->GetEnumEvents(nullptr, &fits, events.put()));
    ASSERT_EQ(1u, connection.Calls().size());
    EXPECT_EQ(L"-GTSeqNo 0 -MaxNoMess -1 -Mode FIFO", connection.Calls()[0].args);
    // 52 do not: the request is refused before anything goes to the helper.
    OrvRetrievalParams tooLong = {4294967295u, {}, 2147483647, 0};
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER),
              accessor->GetEnumEvents2(nullptr, EventLogRetrievalMode_LIFO, &tooLong,
                                       events.put()));
    EXPECT_FALSE(events);
    EXPECT_EQ(1u, connection.Calls().size());
    EXPECT_EQ(4294967295u, tooLong.mark);
    EXPECT_TRUE(std::regex_match(ErrorText(), std::regex(R"(:OrvEven\[[0-9]+\]; )"))) << ErrorText();
}

}  // namespace
