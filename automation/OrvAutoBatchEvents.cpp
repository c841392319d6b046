/*
 * Hands out the event object of a record, creating it through COrvEvent::Create on the first
 * request and from its slot afterwards.
 */
#include "automation/OrvAutoBatchEvents.h"

#include "automation/COrvEvent.h"

#include <new>

std::shared_ptr<OrvAutoBatchEvents> OrvAutoBatchEvents::Create(
    std::shared_ptr<const OrvAutoBatch> batch) {
    std::shared_ptr<OrvAutoBatchEvents> events(new (std::nothrow) OrvAutoBatchEvents);
    if (!events) return nullptr;
    try {
        // Sized once, before batch is moved away below. At only indexes the vector, so index must
        // be below Size().
        events->events_.resize(batch->Size());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    events->batch_ = std::move(batch);
    return events;
}

HRESULT OrvAutoBatchEvents::At(std::size_t index, IDispatch** event) {
    *event = nullptr;
    OrvComPtr<IDispatch>& slot = events_[index];
    if (!slot) {
        const HRESULT hr = COrvEvent::Create(batch_, index, slot.put());
        if (FAILED(hr)) return hr;
    }
    *event = slot.get();
    (*event)->AddRef();
    return S_OK;
}
