/*
 * Fills a batch with views over lent records or over its own copies, letting go of the previous
 * views and lender first either way.
 */
#include "tools/orvlog/commands/OrvlogEventBatch.h"

namespace orvlog {

void EventBatch::Reset() {
    // Views go before the lender they may point into.
    events.clear();
    lender_.reset();
}

void EventBatch::Lend(OrvComPtr<IUnknown> lender, const OrvElogMsg* records, std::size_t count) {
    Reset();
    lender_ = std::move(lender);
    events.reserve(count);
    for (std::size_t i = 0; i < count; ++i) events.emplace_back(records[i]);
}

void EventBatch::ViewCopies(std::size_t count) {
    Reset();
    events.reserve(count);
    for (std::size_t i = 0; i < count; ++i) events.emplace_back(copies_[i]);
}

}  // namespace orvlog
