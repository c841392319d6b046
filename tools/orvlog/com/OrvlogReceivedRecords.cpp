/*
 * Frees the contents of the fetched records and zeroes the count, so a repeated Free does nothing.
 */
#include "tools/orvlog/com/OrvlogReceivedRecords.h"

#include "OrvHolders.h"

namespace orvlog {

void ReceivedRecords::Free() {
    for (ULONG i = 0; i < fetched_ && i < records_.size(); ++i) {
        OrvFreeElogMsgContents(records_[i]);
        records_[i] = OrvElogMsg{};
    }
    fetched_ = 0;
}

}  // namespace orvlog
