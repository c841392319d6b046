// The Event objects of one batch, made when they are first asked for and
// then kept, so that an index gives the same object each time. Shared by the
// batch's collection and its enumerators; used on the apartment's thread.
#pragma once

#include "automation/OrvAutoLog.h"
#include "OrvHolders.h"
#include "platform/OrvPlatform.h"

#include <cstddef>
#include <memory>
#include <vector>

class OrvAutoBatchEvents {
public:
    // Null when it cannot be allocated.
    static std::shared_ptr<OrvAutoBatchEvents> Create(std::shared_ptr<const OrvAutoBatch> batch);

    std::size_t Size() const { return batch_->Size(); }
    // The Event of record index (0-based), with a reference for the caller.
    HRESULT At(std::size_t index, IDispatch** event);

private:
    std::shared_ptr<const OrvAutoBatch> batch_;
    std::vector<OrvComPtr<IDispatch>> events_;  // one slot per record, empty until made
};
