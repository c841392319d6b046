/*
 * Turns the size of the caller's vector into both the count requested of the log and the count
 * RemNext copies out of the resulting enumerator.
 */
#include "bench/BenchFifoBatch.h"

#include "OrvHolders.h"

namespace orvbench {

HRESULT ReadFifoBatch(IOrvEventLog* log, OrvRetrievalParams* params,
                      std::vector<OrvElogMsg>* copies, ULONG* fetched) {
    *fetched = 0;
    const ULONG batch = static_cast<ULONG>(copies->size());
    params->noOfElts = static_cast<LONG>(batch);
    OrvComPtr<IEnumEvents> enumerator;
    const HRESULT hr =
        log->GetEnumEvents2(nullptr, EventLogRetrievalMode_FIFO, params, enumerator.put());
    // Fetched is still zero here.
    if (FAILED(hr)) return hr;
    return enumerator->RemNext(batch, copies->data(), fetched);
}

}  // namespace orvbench
