// The receiver of one request's answer: an arrival takes a successful
// answer where it arrives (no copy of its text), a refusal is kept as text,
// and nothing reaches a request that its waiter gave up on.
#include "tools/orvlog/com/OrvlogResultCallback.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace orvlog;

namespace {

// An answer as the connection component hands it over: the record is its
// own, and cleared once OnResult returns.
struct Answer {
    explicit Answer(HRESULT hr, const wchar_t* text) {
        record.hr = hr;
        VariantInit(&record.data);
        record.data.vt = VT_BSTR;
        record.data.bstrVal = SysAllocString(text);
    }
    ~Answer() { VariantClear(&record.data); }
    OrvOutParams record = {};
};

TEST(ResultCallback, AnArrivalTakesTheAnswerWhereItArrives) {
    static const struct {
        const char* name;
        HRESULT answered;
        HRESULT arrivalReturns;
        bool arrivalRuns;
    } cases[] = {
        {"a batch", S_OK, S_OK, true},
        {"a batch that does not unpack", S_OK, E_UNEXPECTED, true},
        {"a refusal", E_FAIL, S_OK, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring seen;
        int runs = 0;
        OrvComPtr<ResultCallback> callback = ResultCallback::Create([&](VARIANT* data) {
            ++runs;
            seen.assign(data->bstrVal, SysStringLen(data->bstrVal));
            return c.arrivalReturns;
        });
        ASSERT_TRUE(callback);
        Answer answer(c.answered, L"-NoOfEvents 3");
        EXPECT_EQ(S_OK, callback->OnResult(&answer.record));
        ASSERT_TRUE(callback->Wait(std::chrono::milliseconds(0)));
        EXPECT_EQ(c.answered, callback->Result());
        EXPECT_EQ(c.arrivalRuns ? 1 : 0, runs);
        EXPECT_EQ(c.arrivalRuns ? c.arrivalReturns : S_OK, callback->ArrivalResult());
        // What the arrival took is not kept a second time; a refusal's text
        // is, for the message.
        EXPECT_EQ(c.arrivalRuns ? L"" : L"-NoOfEvents 3", callback->ReplyText());
        if (c.arrivalRuns) {
            EXPECT_EQ(L"-NoOfEvents 3", seen);
        }
    }
}

TEST(ResultCallback, AnAnswerAfterTheWaiterGaveUpIsDropped) {
    int runs = 0;
    OrvComPtr<ResultCallback> callback = ResultCallback::Create([&](VARIANT*) {
        ++runs;
        return S_OK;
    });
    ASSERT_TRUE(callback);
    EXPECT_FALSE(callback->Wait(std::chrono::milliseconds(1)));
    callback->GiveUp();
    Answer late(S_OK, L"-NoOfEvents 3");
    EXPECT_EQ(S_FALSE, callback->OnResult(&late.record));
    EXPECT_EQ(0, runs);
    EXPECT_FALSE(callback->Wait(std::chrono::milliseconds(0)));
}

TEST(ResultCallback, AWaiterWakesWhenTheAnswerArrivesOnAnotherThread) {
    OrvComPtr<ResultCallback> callback = ResultCallback::Create();
    ASSERT_TRUE(callback);
    Answer answer(S_OK, L"-NoOfEvents 3");
    std::thread deliverer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        callback->OnResult(&answer.record);
    });
    const auto start = std::chrono::steady_clock::now();
    const bool answered = callback->Wait(std::chrono::seconds(10));
    const auto took = std::chrono::steady_clock::now() - start;
    deliverer.join();
    EXPECT_TRUE(answered);
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(L"-NoOfEvents 3", callback->ReplyText());
}

TEST(ResultCallback, OnlyTheFirstAnswerCounts) {
    OrvComPtr<ResultCallback> callback = ResultCallback::Create();
    ASSERT_TRUE(callback);
    Answer first(S_OK, L"first");
    Answer second(E_FAIL, L"second");
    EXPECT_EQ(S_OK, callback->OnResult(&first.record));
    EXPECT_EQ(S_FALSE, callback->OnResult(&second.record));
    ASSERT_TRUE(callback->Wait(std::chrono::milliseconds(0)));
    EXPECT_EQ(S_OK, callback->Result());
    EXPECT_EQ(L"first", callback->ReplyText());
}

}  // namespace
