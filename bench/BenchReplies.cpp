#include "bench/BenchReplies.h"

#include "simulator/OrvSimHistory.h"
#include "simulator/OrvSimLog.h"

namespace orvbench {

namespace {

// The series of a log named "Bench", so that the events are the ones a
// simulated log of that name would hold.
ULONG Seed() {
    static const ULONG seed = orvsim::SeedOf(L"Bench");
    return seed;
}

constexpr ULONG kFirstTimeStamp = 1700000000;  // November 2023
constexpr ULONG kSpacingSeconds = 7;
// Events further along the series that lend their arguments to an event
// that needs more than its own.
constexpr ULONG kLenderStride = 100003;

}  // namespace

orvsim::Event BenchEvent(ULONG index) {
    orvsim::Event event =
        orvsim::MakeEvent(Seed(), index, kFirstTimeStamp + index * kSpacingSeconds);
    // 0, 1, ... 5 arguments in turn, with the order shuffled by the event's
    // number so that neighbours differ.
    const std::size_t wanted = (index + event.number) % (orvsim::kMaxArguments + 1);
    for (ULONG lender = 1; event.arguments.size() < wanted; ++lender) {
        const orvsim::Event other = orvsim::MakeEvent(Seed(), index + lender * kLenderStride, 0);
        for (const orvsim::Argument& argument : other.arguments) {
            if (event.arguments.size() < wanted) event.arguments.push_back(argument);
        }
    }
    event.arguments.resize(wanted);
    return event;
}

std::vector<std::wstring> BenchRecordTexts(std::size_t count, ULONG firstSequence) {
    std::vector<std::wstring> texts;
    texts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        texts.push_back(orvsim::FormatRecord(BenchEvent(static_cast<ULONG>(i)),
                                             static_cast<ULONG>(firstSequence + i)));
    }
    return texts;
}

std::wstring BenchReply(std::size_t count, ULONG firstSequence) {
    const std::vector<std::wstring> texts = BenchRecordTexts(count, firstSequence);
    std::size_t size = 32;
    for (const std::wstring& t : texts) size += t.size() + 1;
    std::wstring reply;
    reply.reserve(size);
    reply += orvsim::ReplyHeader(count, true);
    for (const std::wstring& t : texts) {
        reply += t;
        reply += L'\t';
    }
    return reply;
}

}  // namespace orvbench
