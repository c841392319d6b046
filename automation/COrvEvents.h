// Events (IOrvEvents): one batch of events as an automation collection,
// 1-based like Office's, with an enumerator for For Each and the batch's
// loss count and last flag.
#pragma once

#include "automation/OrvAutoBatchEvents.h"
#include "automation/OrvAutoDispatch.h"
#include "framework/OrvInterfaceTable.h"
#include "OrvEventLogAuto_idl.h"
#include "OrvHolders.h"

#include <memory>

class COrvEvents : public OrvAutoDispatch<IOrvEvents, &IID_IOrvEvents> {
public:
    static HRESULT Create(std::shared_ptr<const OrvAutoBatch> batch, LONG lost, bool last,
                          IDispatch** collection);

    HRESULT _InternalQueryInterface(REFIID iid, void** ppv) {
        const OrvInterfaceEntry table[] = {ORV_AUTO_DISPATCH_ENTRIES(IOrvEvents)};
        return OrvQueryInterfaceTable(table, iid, ppv);
    }

    // IOrvEvents
    HRESULT STDMETHODCALLTYPE get_Count(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_Item(LONG index, IDispatch** value) override;
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** value) override;
    HRESULT STDMETHODCALLTYPE get_Lost(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_Last(VARIANT_BOOL* value) override;

private:
    std::shared_ptr<OrvAutoBatchEvents> events_;
    LONG lost_ = 0;
    bool last_ = false;
};
