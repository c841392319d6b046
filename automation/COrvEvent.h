// Event (IOrvEvent): one event of a log as an automation object. It reads
// its record in the batch it came in, which it keeps for as long as it
// lives; its values become automation values only when they are asked for.
#pragma once

#include "automation/OrvAutoDispatch.h"
#include "automation/OrvAutoLog.h"
#include "framework/OrvInterfaceTable.h"
#include "OrvEventLog.h"
#include "OrvEventLogAuto_idl.h"
#include "OrvHolders.h"

#include <cstddef>
#include <memory>

class COrvEvent : public OrvAutoDispatch<IOrvEvent, &IID_IOrvEvent> {
public:
    // A new Event for record index of batch.
    static HRESULT Create(std::shared_ptr<const OrvAutoBatch> batch, std::size_t index,
                          IDispatch** event);

    HRESULT _InternalQueryInterface(REFIID iid, void** ppv) {
        const OrvInterfaceEntry table[] = {ORV_AUTO_DISPATCH_ENTRIES(IOrvEvent)};
        return OrvQueryInterfaceTable(table, iid, ppv);
    }

    // IOrvEvent
    HRESULT STDMETHODCALLTYPE get_Sequence(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_Time(DATE* value) override;
    HRESULT STDMETHODCALLTYPE get_TimeText(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_Type(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_TypeName(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_Domain(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_Number(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_ArgumentCount(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_Arguments(VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE get_Argument(LONG index, VARIANT* value) override;

private:
    const OrvElogMsg& Record() const { return (*batch_)[index_]; }
    LONG ArgumentCount() const;

    std::shared_ptr<const OrvAutoBatch> batch_;
    std::size_t index_ = 0;
};

// Builds the 0-based array of a record's argument values into *value, which
// must be empty.
HRESULT OrvAutoArgumentArray(const OrvElogMsg& record, VARIANT* value);
