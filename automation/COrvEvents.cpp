/*
 * Presents one batch of event records as an automation collection. Create fills the new instance
 * with the shared store of event objects, the loss count and the last flag before the caller
 * receives it, and the getters rely on that: they use the store without a null check. Item and the
 * enumerator work from the same store. Failures with something to explain go through Raise, while
 * a null out pointer is answered with a bare E_POINTER.
 */
#include "automation/COrvEvents.h"

#include "automation/COrvEventEnumerator.h"
#include "framework/CComObject.h"
#include "framework/OrvCreator.h"

#include <string>

HRESULT COrvEvents::Create(std::shared_ptr<const OrvAutoBatch> batch, LONG lost, bool last,
                           IDispatch** collection) {
    return OrvCreateInitialisedInstance<CComObject<COrvEvents>>(
        IID_IDispatch, reinterpret_cast<void**>(collection), [&](COrvEvents& created) {
            created.events_ = OrvAutoBatchEvents::Create(std::move(batch));
            if (!created.events_) return E_OUTOFMEMORY;
            created.lost_ = lost;
            created.last_ = last;
            return S_OK;
        });
}

HRESULT COrvEvents::get_Count(LONG* value) {
    if (!value) return E_POINTER;
    *value = static_cast<LONG>(events_->Size());
    return S_OK;
}

HRESULT COrvEvents::get_Item(LONG index, IDispatch** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    const LONG count = static_cast<LONG>(events_->Size());
    // This test must come before the subtraction below, because At checks no range itself. With 3
    // events, 1 to 3 pass and become store indexes 0 to 2.
    if (index < 1 || index > count) {
        return Raise(DISP_E_BADINDEX,
                     L"Index " + std::to_wstring(index) + L" is out of range: the batch holds " +
                         std::to_wstring(count) + (count == 1 ? L" event" : L" events") +
                         (count == 0 ? L"." : L", numbered from 1."));
    }
    const HRESULT hr = events_->At(static_cast<std::size_t>(index - 1), value);
    return FAILED(hr) ? Raise(hr, L"The event could not be made: out of memory.") : S_OK;
}

HRESULT COrvEvents::get__NewEnum(IUnknown** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    const HRESULT hr = COrvEventEnumerator::Create(events_, 0, value);
    return FAILED(hr) ? Raise(hr, L"The enumerator could not be made: out of memory.") : S_OK;
}

HRESULT COrvEvents::get_Lost(LONG* value) {
    if (!value) return E_POINTER;
    *value = lost_;
    return S_OK;
}

HRESULT COrvEvents::get_Last(VARIANT_BOOL* value) {
    if (!value) return E_POINTER;
    *value = last_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
