/*
 * Hands out the events of a shared collection one after another, each wrapped in a VARIANT. The
 * only state of its own is the index of the next event, so a clone shares the collection but moves
 * independently.
 */
#include "automation/COrvEventEnumerator.h"

#include "framework/CComObject.h"
#include "framework/OrvCreator.h"

HRESULT COrvEventEnumerator::Create(std::shared_ptr<OrvAutoBatchEvents> events,
                                    std::size_t next, IUnknown** enumerator) {
    return OrvCreateInitialisedInstance<CComObject<COrvEventEnumerator>>(
        IID_IUnknown, reinterpret_cast<void**>(enumerator), [&](COrvEventEnumerator& created) {
            created.events_ = std::move(events);
            created.next_ = next;
            return S_OK;
        });
}

HRESULT COrvEventEnumerator::Next(ULONG count, VARIANT* elements, ULONG* fetched) {
    if (fetched) *fetched = 0;
    if (!elements || (count > 1 && !fetched)) return E_POINTER;
    ULONG done = 0;
    for (; done < count && next_ < events_->Size(); ++done, ++next_) {
        IDispatch* event = nullptr;
        const HRESULT hr = events_->At(next_, &event);
        if (FAILED(hr)) {
            // Nothing is handed out from a call that fails.
            for (ULONG i = 0; i < done; ++i) VariantClear(&elements[i]);
            // The index moved in step with done, so this restores it: a call that starts at 4 and
            // fails on its third event goes from 6 back to 4.
            next_ -= done;
            return hr;
        }
        VariantInit(&elements[done]);
        V_VT(&elements[done]) = VT_DISPATCH;
        // The element takes over the reference, and clearing the VARIANT releases it.
        V_DISPATCH(&elements[done]) = event;
    }
    if (fetched) *fetched = done;
    return done == count ? S_OK : S_FALSE;
}

HRESULT COrvEventEnumerator::Skip(ULONG count) {
    // Relies on next_ being at most Size(), since the unsigned difference would wrap otherwise.
    // With 5 events and next_ at 3, Skip(2) ends at 5 with S_OK and Skip(3) ends there with
    // S_FALSE.
    const std::size_t left = events_->Size() - next_;
    if (count > left) {
        next_ = events_->Size();
        return S_FALSE;
    }
    next_ += count;
    return S_OK;
}

HRESULT COrvEventEnumerator::Reset() {
    next_ = 0;
    return S_OK;
}

HRESULT COrvEventEnumerator::Clone(IEnumVARIANT** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    OrvComPtr<IUnknown> created;
    HRESULT hr = Create(events_, next_, created.put());
    if (FAILED(hr)) return hr;
    return created->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(copy));
}
