// The object a client creates by the connection component's class id: it
// hands out the helper of the controller that a URL names.
#pragma once

#include "connection/OrvConnection.h"
#include "framework/CComObjectRoot.h"
#include "framework/OrvInterfaceTable.h"
#include "simulator/COrvSimObjectBase.h"

class COrvSimHelperFactory : public CComObjectRootEx<CComMultiThreadModel>,
                             public IOrvHelperFactory,
                             public COrvSimObjectBase {
public:
    HRESULT _InternalQueryInterface(REFIID iid, void** ppv) {
        const OrvInterfaceEntry table[] = {
            ORV_INTERFACE_ENTRY(IOrvHelperFactory),
            ORV_INTERFACE_ENTRY(IOrvBase),
            ORV_INTERFACE_ENTRY(IOrvSimControl),
        };
        return OrvQueryInterfaceTable(table, iid, ppv);
    }

    // Joins the module's simulator, which lives on while this object does.
    HRESULT FinalConstruct();

    // IOrvHelperFactory. url is a log URL or a logs root; rip is not read.
    HRESULT STDMETHODCALLTYPE CreateHelper(OrvInParams* rip, OrvOutParams* pOut, BSTR url,
                                           REFIID riid, void** ppHelper) override;
};
