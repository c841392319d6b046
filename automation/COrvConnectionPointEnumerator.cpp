/*
 * Walks a sequence of exactly one connection point. The position is a single number: 0 while the
 * point is still to come, 1 once it has been handed out or skipped. A clone starts from the same
 * position and then moves on its own.
 */
#include "automation/COrvConnectionPointEnumerator.h"

#include "framework/CComObject.h"
#include "framework/OrvCreator.h"

HRESULT COrvConnectionPointEnumerator::Create(IConnectionPoint* point, ULONG next,
                                              IEnumConnectionPoints** points) {
    return OrvCreateInitialisedInstance<CComObject<COrvConnectionPointEnumerator>>(
        IID_IEnumConnectionPoints, reinterpret_cast<void**>(points),
        [&](COrvConnectionPointEnumerator& created) {
            created.point_ = point;
            created.next_ = next;
            return S_OK;
        });
}

HRESULT COrvConnectionPointEnumerator::Next(ULONG count, IConnectionPoint** points,
                                            ULONG* fetched) {
    if (fetched) *fetched = 0;
    if (!points || (count > 1 && !fetched)) return E_POINTER;
    ULONG done = 0;
    if (count > 0 && next_ == 0) {
        points[0] = point_.get();
        // The caller gets a reference of its own and has to release it.
        points[0]->AddRef();
        next_ = 1;
        done = 1;
    }
    if (fetched) *fetched = done;
    // From the start, Next(1) gives S_OK, while Next(3) gives the one point, a fetched count of 1
    // and S_FALSE.
    return done == count ? S_OK : S_FALSE;
}

HRESULT COrvConnectionPointEnumerator::Skip(ULONG count) {
    if (count == 0) return S_OK;
    const bool skipped = next_ == 0 && count == 1;
    next_ = 1;
    return skipped ? S_OK : S_FALSE;
}

HRESULT COrvConnectionPointEnumerator::Reset() {
    next_ = 0;
    return S_OK;
}

HRESULT COrvConnectionPointEnumerator::Clone(IEnumConnectionPoints** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    return Create(point_.get(), next_, copy);
}
