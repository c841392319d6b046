// The reader's connection point for _IOrvEventLogReaderEvents, through which
// VBA's WithEvents, PowerShell's Register-ObjectEvent and C# events receive
// OnEvent. The sinks themselves are kept by the reader; the connection
// point holds the reader while a client holds it.
#pragma once

#include "framework/CComObjectRoot.h"
#include "framework/OrvInterfaceTable.h"
#include "OrvHolders.h"
#include "platform/OrvPlatform.h"

// The reader's side: where the advised sinks are kept.
class OrvAutoSinkList {
public:
    virtual HRESULT AdviseSink(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT UnadviseSink(DWORD cookie) = 0;

protected:
    ~OrvAutoSinkList() = default;
};

class COrvReaderConnectionPoint : public CComObjectRootEx<CComMultiThreadModel>,
                                  public IConnectionPoint {
public:
    static HRESULT Create(IConnectionPointContainer* container, OrvAutoSinkList* sinks,
                          IConnectionPoint** point);

    HRESULT _InternalQueryInterface(REFIID iid, void** ppv) {
        const OrvInterfaceEntry table[] = {ORV_INTERFACE_ENTRY(IConnectionPoint)};
        return OrvQueryInterfaceTable(table, iid, ppv);
    }

    // IConnectionPoint
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(
        IConnectionPointContainer** container) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override;

private:
    OrvComPtr<IConnectionPointContainer> container_;
    OrvAutoSinkList* sinks_ = nullptr;  // the container's
};
