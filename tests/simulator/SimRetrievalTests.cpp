// The retrieval rule: which events a "Log" request gets, and that a client
// which feeds back the mark of the last event delivered walks a log exactly
// once in either direction.
#include "simulator/OrvSimHistory.h"
#include "simulator/OrvSimLog.h"
#include "SimReplyText.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using orvsim::EventLog;
using Seqs = std::vector<ULONG>;

// A log holding the numbers first .. last; the events are the default series
// of a log named "walk", so record lengths vary.
EventLog LogHolding(ULONG first, ULONG last, ULONG capacity) {
    EventLog log(capacity);
    for (ULONG n = 1; n <= last; ++n) {
        EXPECT_EQ(S_OK, log.Post(orvsim::MakeEvent(orvsim::SeedOf(L"walk"), n - 1, 1000), nullptr,
                                 nullptr));
    }
    EXPECT_EQ(first, log.Oldest());
    return log;
}

Seqs Range(ULONG from, ULONG to) {  // inclusive, either direction
    Seqs seqs;
    for (ULONG n = from;; n = from <= to ? n + 1 : n - 1) {
        seqs.push_back(n);
        if (n == to) break;
    }
    return seqs;
}

struct Case {
    ULONG mark;
    LONG maxCount;
    OrvEventLogRetrievalMode mode;
    Seqs expected;
    bool last;
};

void Check(const EventLog& log, const Case& c) {
    SCOPED_TRACE(::testing::Message() << (c.mode == EventLogRetrievalMode_FIFO ? "FIFO" : "LIFO")
                                      << " mark " << c.mark << " max " << c.maxCount);
    const orvsim::Batch batch = log.Select(c.mark, c.maxCount, c.mode);
    EXPECT_EQ(c.expected, batch.sequenceNumbers);
    EXPECT_EQ(c.last, batch.last);
    // The reply text says the same.
    const simtest::LogReply reply = simtest::ParseLogReply(log.FormatReply(batch));
    ASSERT_TRUE(reply.wellFormed);
    EXPECT_EQ(c.last ? 1 : 0, reply.last);
    std::vector<unsigned long> expected(c.expected.begin(), c.expected.end());
    EXPECT_EQ(expected, simtest::SequencesOf(reply));
}

constexpr auto FIFO = EventLogRetrievalMode_FIFO;
constexpr auto LIFO = EventLogRetrievalMode_LIFO;

TEST(SimRetrieval, FifoGivesTheEventsAfterTheMarkOldestFirst) {
    const EventLog log = LogHolding(1, 10, 100);
    const Case cases[] = {
        {0, -1, FIFO, Range(1, 10), true},  {0, 3, FIFO, {1, 2, 3}, false},
        {7, 3, FIFO, {8, 9, 10}, true},     {8, 3, FIFO, {9, 10}, true},
        {10, 5, FIFO, {}, true},            {99, 5, FIFO, {}, true},
        {0, 0, FIFO, {}, false},            {10, 0, FIFO, {}, true},
        {4294967295u, -1, FIFO, {}, true},  {0, 2147483647, FIFO, Range(1, 10), true},
    };
    for (const Case& c : cases) Check(log, c);
}

TEST(SimRetrieval, LifoStartsAtTheNewestAndThenGoesBelowTheMark) {
    const EventLog log = LogHolding(1, 10, 100);
    const Case cases[] = {
        {0, -1, LIFO, Range(10, 1), true}, {0, 3, LIFO, {10, 9, 8}, false},
        {8, 3, LIFO, {7, 6, 5}, false},    {4, 3, LIFO, {3, 2, 1}, true},
        {2, 3, LIFO, {1}, true},           {1, 3, LIFO, {}, true},
        {50, 2, LIFO, {10, 9}, false},     {0, 0, LIFO, {}, false},
        {1, 0, LIFO, {}, true},            {4294967295u, 10, LIFO, Range(10, 1), true},
    };
    for (const Case& c : cases) Check(log, c);
}

TEST(SimRetrieval, AMarkOlderThanTheOldestEventHeld) {
    // Capacity 10 after 30 events: 21 .. 30 are held.
    const EventLog log = LogHolding(21, 30, 10);
    const Case cases[] = {
        {5, 3, FIFO, {21, 22, 23}, false},   // continues at the oldest
        {20, -1, FIFO, Range(21, 30), true},
        {5, 3, LIFO, {}, true},              // nothing below it any more
        {21, 3, LIFO, {}, true},
        {22, 3, LIFO, {21}, true},
    };
    for (const Case& c : cases) Check(log, c);
}

TEST(SimRetrieval, AnEmptyLogGivesAnEmptyLastBatch) {
    EventLog log(10);
    for (const Case& c : {Case{0, -1, FIFO, {}, true}, Case{0, 5, LIFO, {}, true},
                          Case{3, 0, FIFO, {}, true}}) {
        Check(log, c);
    }
    EXPECT_EQ(L"-NoMess,All 0,1\t", log.FormatReply(log.Select(0, -1, FIFO)));
}

TEST(SimRetrieval, TheReplyIsTheHeaderThenEachRecordAndATab) {
    const EventLog log = LogHolding(1, 3, 10);
    EXPECT_EQ(L"-NoMess,All 2,0\t" + log.Record(3) + L"\t" + log.Record(2) + L"\t",
              log.FormatReply(log.Select(0, 2, LIFO)));
}

// Feeds back what the accessor writes into the client's retrieval record:
// mark = number of the last event delivered (unchanged after an empty
// batch), noOfElts = the number delivered, unless the client asks for
// RetrieveOptimal each time.
Seqs Walk(const EventLog& log, OrvEventLogRetrievalMode mode, LONG batchSize,
          std::vector<std::size_t>* batches = nullptr) {
    Seqs delivered;
    ULONG mark = 0;
    LONG noOfElts = batchSize;
    for (int round = 0; round < 100000; ++round) {
        const orvsim::Batch batch = log.Select(mark, batchSize < 0 ? -1 : noOfElts, mode);
        delivered.insert(delivered.end(), batch.sequenceNumbers.begin(),
                         batch.sequenceNumbers.end());
        if (batches) batches->push_back(batch.sequenceNumbers.size());
        if (!batch.sequenceNumbers.empty()) {
            mark = batch.sequenceNumbers.back();
            noOfElts = static_cast<LONG>(batch.sequenceNumbers.size());
        }
        if (batch.last) return delivered;
    }
    ADD_FAILURE() << "the walk did not end";
    return delivered;
}

TEST(SimRetrieval, FeedingBackTheMarkWalksTheWholeLogOnceInEitherDirection) {
    const EventLog log = LogHolding(501, 1500, 1000);
    for (LONG batchSize : {1, 7, 100, 999, 1000, 5000, -1}) {
        SCOPED_TRACE(batchSize);
        EXPECT_EQ(Range(501, 1500), Walk(log, FIFO, batchSize));
        EXPECT_EQ(Range(1500, 501), Walk(log, LIFO, batchSize));
    }
}

TEST(SimRetrieval, RetrieveOptimalFillsAReplyOfTheDocumentedSize) {
    const EventLog log = LogHolding(1, 5000, 5000);
    for (OrvEventLogRetrievalMode mode : {FIFO, LIFO}) {
        std::vector<std::size_t> batches;
        const Seqs all = Walk(log, mode, -1, &batches);
        ASSERT_EQ(5000u, all.size());
        ASSERT_GT(batches.size(), 2u);
        // Every batch but the last is as full as the size allows: one more
        // record would not have fitted.
        ULONG mark = 0;
        for (std::size_t i = 0; i < batches.size(); ++i) {
            const orvsim::Batch batch = log.Select(mark, -1, mode);
            const std::wstring reply = log.FormatReply(batch);
            EXPECT_LE(reply.size(), orvsim::kOptimalReplyChars);
            if (i + 1 < batches.size()) {
                const ULONG next = mode == FIFO ? batch.sequenceNumbers.back() + 1
                                                : batch.sequenceNumbers.back() - 1;
                EXPECT_GT(reply.size() + log.Record(next).size() + 1, orvsim::kOptimalReplyChars);
                EXPECT_FALSE(batch.last);
            } else {
                EXPECT_TRUE(batch.last);
            }
            mark = batch.sequenceNumbers.back();
        }
    }
}

TEST(SimRetrieval, AnExplicitCountIsServedUpToTheLargestReply) {
    // Records of about 320 characters: 15,000 of them exceed the largest
    // reply.
    EventLog log(20000);
    orvsim::Event big;
    big.type = ElogError;
    big.arguments = {orvsim::Argument::String(std::wstring(250, L'z'))};
    for (int i = 0; i < 15000; ++i) ASSERT_EQ(S_OK, log.Post(big, nullptr, nullptr));
    const orvsim::Batch batch = log.Select(0, 2147483647, FIFO);
    EXPECT_FALSE(batch.last);
    ASSERT_FALSE(batch.sequenceNumbers.empty());
    const std::size_t size = log.FormatReply(batch).size();
    EXPECT_LE(size, orvsim::kMaxReplyChars);
    EXPECT_GT(size + log.Record(1).size() + 1, orvsim::kMaxReplyChars);
    EXPECT_EQ(Range(1, static_cast<ULONG>(batch.sequenceNumbers.size())), batch.sequenceNumbers);
}

}  // namespace
