// The IEnumVARIANT of an Events collection, for For Each in VBScript, VBA
// and PowerShell and for JScript's Enumerator: each element a VT_DISPATCH
// Event.
#pragma once

#include "automation/OrvAutoBatchEvents.h"
#include "framework/CComObjectRoot.h"
#include "framework/OrvInterfaceTable.h"
#include "platform/OrvPlatform.h"

#include <cstddef>
#include <memory>

class COrvEventEnumerator : public CComObjectRootEx<CComMultiThreadModel>,
                            public IEnumVARIANT {
public:
    // An enumerator over events that starts at next (0-based).
    static HRESULT Create(std::shared_ptr<OrvAutoBatchEvents> events, std::size_t next,
                          IUnknown** enumerator);

    HRESULT _InternalQueryInterface(REFIID iid, void** ppv) {
        const OrvInterfaceEntry table[] = {ORV_INTERFACE_ENTRY(IEnumVARIANT)};
        return OrvQueryInterfaceTable(table, iid, ppv);
    }

    // IEnumVARIANT
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* elements, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override;

private:
    std::shared_ptr<OrvAutoBatchEvents> events_;
    std::size_t next_ = 0;
};
