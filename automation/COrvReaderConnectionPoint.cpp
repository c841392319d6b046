/*
 * Offers a connection point for one event interface and hands each Advise and Unadvise on to the
 * sink list it was given at creation, so the cookies are that list's own.
 */
#include "automation/COrvReaderConnectionPoint.h"

#include "framework/CComObject.h"
#include "framework/OrvCreator.h"
#include "OrvEventLogAuto_idl.h"

HRESULT COrvReaderConnectionPoint::Create(IConnectionPointContainer* container,
                                          OrvAutoSinkList* sinks, IConnectionPoint** point) {
    return OrvCreateInitialisedInstance<CComObject<COrvReaderConnectionPoint>>(
        IID_IConnectionPoint, reinterpret_cast<void**>(point),
        [&](COrvReaderConnectionPoint& created) {
            // The held container keeps the sink list alive too: sinks_ is a plain pointer that
            // adds no reference and belongs to the container.
            created.container_ = container;
            created.sinks_ = sinks;
            return S_OK;
        });
}

HRESULT COrvReaderConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = DIID__IOrvEventLogReaderEvents;
    return S_OK;
}

HRESULT COrvReaderConnectionPoint::GetConnectionPointContainer(
    IConnectionPointContainer** container) {
    if (!container) return E_POINTER;
    *container = container_.get();
    (*container)->AddRef();
    return S_OK;
}

HRESULT COrvReaderConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    // The cookie is already 0 here, so a refused call leaves no stale value behind.
    if (!sink) return E_POINTER;
    return sinks_->AdviseSink(sink, cookie);
}

HRESULT COrvReaderConnectionPoint::Unadvise(DWORD cookie) { return sinks_->UnadviseSink(cookie); }

// Nothing that binds events asks for the list of connections.
HRESULT COrvReaderConnectionPoint::EnumConnections(IEnumConnections** connections) {
    if (!connections) return E_POINTER;
    *connections = nullptr;
    return E_NOTIMPL;
}
