/*
 * Reads a batch into storage the batch owns, then views all of it, even when the read failed.
 */
#include "tools/orvlog/commands/OrvlogEventSource.h"

namespace orvlog {

HRESULT EventSource::ReadBatchInPlace(OrvEventLogRetrievalMode mode, OrvRetrievalParams* params,
                                      EventBatch* batch) {
    batch->Reset();
    const HRESULT hr = ReadBatch(mode, params, &batch->Copies());
    batch->ViewCopies(batch->Copies().size());
    return hr;
}

}  // namespace orvlog
