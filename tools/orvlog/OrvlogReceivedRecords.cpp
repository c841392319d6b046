/*
 * Gives back the memory that the fetched records hold, strings first, since the argument array
 * that points to them goes next.
 */
#include "tools/orvlog/OrvlogReceivedRecords.h"

namespace orvlog {

void ReceivedRecords::Free() {
    for (ULONG i = 0; i < fetched_ && i < records_.size(); ++i) {
        OrvElogMsg& record = records_[i];
        if (record.arguments) {
            for (ULONG a = 0; a < record.noArgs; ++a) {
                if (record.arguments[a].msgDef == ElogStr) {
                    SysFreeString(record.arguments[a].theArg.argStr);
                }
            }
            CoTaskMemFree(record.arguments);
        }
        record = OrvElogMsg{};
    }
    // A second call then frees nothing.
    fetched_ = 0;
}

}  // namespace orvlog
