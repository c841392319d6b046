// The reader's IEnumConnectionPoints: its one connection point, for hosts
// that look for a source interface by walking the container's points.
#pragma once

#include "framework/CComObjectRoot.h"
#include "framework/OrvInterfaceTable.h"
#include "OrvHolders.h"
#include "platform/OrvPlatform.h"

class COrvConnectionPointEnumerator : public CComObjectRootEx<CComMultiThreadModel>,
                                      public IEnumConnectionPoints {
public:
    // An enumerator over point that starts before it (next 0) or after it.
    static HRESULT Create(IConnectionPoint* point, ULONG next, IEnumConnectionPoints** points);

    HRESULT _InternalQueryInterface(REFIID iid, void** ppv) {
        const OrvInterfaceEntry table[] = {ORV_INTERFACE_ENTRY(IEnumConnectionPoints)};
        return OrvQueryInterfaceTable(table, iid, ppv);
    }

    // IEnumConnectionPoints
    HRESULT STDMETHODCALLTYPE Next(ULONG count, IConnectionPoint** points, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints** copy) override;

private:
    OrvComPtr<IConnectionPoint> point_;
    ULONG next_ = 0;
};
