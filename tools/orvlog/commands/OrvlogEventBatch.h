// One batch as the commands read it: a view of each event, either over the
// records that the component lends in place, kept alive by the enumerator
// that holds them until the next batch, or over copies that the batch owns
// and reuses from batch to batch.
#pragma once

#include "OrvHolders.h"
#include "tools/orvlog/format/OrvlogEventView.h"

#include <cstddef>
#include <vector>

namespace orvlog {

class EventBatch {
public:
    // Lets go of the batch before (its lender, its views); the storage of
    // its copies stays for the next one.
    void Reset();
    // The records of lender, in place: they live as long as it does.
    void Lend(OrvComPtr<IUnknown> lender, const OrvElogMsg* records, std::size_t count);
    // Storage for a source that copies; ViewCopies(count) then makes the
    // events of the batch the first count of them.
    std::vector<LogEvent>& Copies() { return copies_; }
    void ViewCopies(std::size_t count);

    // The events of the batch, in the order read; a command may drop some.
    std::vector<EventView> events;

private:
    OrvComPtr<IUnknown> lender_;
    std::vector<LogEvent> copies_;
};

}  // namespace orvlog
