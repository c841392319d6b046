// One step of a client reading a whole log oldest first: the next batch
// through a fresh synchronous enumerator, copied out with RemNext. The
// caller frees what each copy owns.
#pragma once

#include "OrvEventLog.h"

#include <vector>

namespace orvbench {

// Asks for copies->size() events after the place params keeps; fetched
// receives how many were copied, params->bLast whether the log ends there.
HRESULT ReadFifoBatch(IOrvEventLog* log, OrvRetrievalParams* params,
                      std::vector<OrvElogMsg>* copies, ULONG* fetched);

}  // namespace orvbench
