// Event (IOrvEvent): one event of a log as an automation object. It keeps
// its own copy of the record's values, so it outlives the batch it came in.
#pragma once

#include "automation/OrvAutoDispatch.h"
#include "framework/OrvInterfaceTable.h"
#include "OrvEventLog.h"
#include "OrvEventLogAuto_idl.h"
#include "OrvHolders.h"

class COrvEvent : public OrvAutoDispatch<IOrvEvent, &IID_IOrvEvent> {
public:
    // A new Event with the values of record.
    static HRESULT Create(const OrvElogMsg& record, IDispatch** event);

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
    HRESULT Initialise(const OrvElogMsg& record);

    ULONG sequence_ = 0;
    FILETIME time_ = {};
    OrvElogType type_ = ElogNoType;
    ULONG domain_ = 0;
    ULONG number_ = 0;
    LONG argumentCount_ = 0;
    OrvVariant arguments_;  // VT_ARRAY | VT_VARIANT, 0-based
};

// Builds the 0-based array of a record's argument values into *value, which
// must be empty.
HRESULT OrvAutoArgumentArray(const OrvElogMsg& record, VARIANT* value);
