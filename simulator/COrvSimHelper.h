// The helper of one simulated controller: every request of every client of
// that controller comes through it. There is one helper per controller at a
// time; CreateHelper hands out the live one. Its subscriptions end with it.
#pragma once

#include "connection/OrvConnection.h"
#include "framework/CComObjectRoot.h"
#include "framework/OrvInterfaceTable.h"
#include "simulator/COrvSimObjectBase.h"

#include <memory>
#include <string>

class COrvSimHelper : public CComObjectRootEx<CComMultiThreadModel>,
                      public IOrvHelper,
                      public COrvSimObjectBase {
public:
    HRESULT _InternalQueryInterface(REFIID iid, void** ppv) {
        const OrvInterfaceEntry table[] = {
            ORV_INTERFACE_ENTRY(IOrvHelper),
            ORV_INTERFACE_ENTRY(IOrvBase),
            ORV_INTERFACE_ENTRY(IOrvSimControl),
        };
        return OrvQueryInterfaceTable(table, iid, ppv);
    }

    // The live helper of controller, or a new one, asked for iid.
    static HRESULT ForController(const std::shared_ptr<orvsim::Simulator>& simulator,
                                 const std::wstring& controller, REFIID iid, void** ppv);

    void FinalRelease();

    // IOrvHelper
    HRESULT STDMETHODCALLTYPE Execute(OrvInParams* rip, OrvOutParams* pOut, BSTR verb, BSTR url,
                                      BSTR item, BSTR args) override;
    HRESULT STDMETHODCALLTYPE ExecuteSubscribe(OrvInParams* prin, OrvOutParams* pOut,
                                               OrvEventParams* pRep, BSTR url, BSTR item,
                                               BSTR args, ULONG* cookie) override;
    HRESULT STDMETHODCALLTYPE ExecuteUnsubscribe(OrvInParams* prin, OrvOutParams* pOut,
                                                 ULONG dw) override;

    const std::wstring& Controller() const { return controller_; }

private:
    // A reference for a caller, unless the count has already reached 0 and
    // the helper is on its way out.
    bool TryAddRef();
    // Records the failure of a method and puts it into its reply record.
    HRESULT FailReply(OrvOutParams* pOut, HRESULT hr, std::wstring text);
    // The URL's controller must be this helper's.
    HRESULT CheckController(const std::wstring& controller, BSTR url, std::wstring* why) const;
    // The callback of an asynchronous call, with a reference of its own.
    HRESULT CallbackOf(OrvInParams* rip, OrvComPtr<IOrvEventCallback>* callback,
                       std::wstring* why) const;
    // Queues the answer of an asynchronous call, due delayMs from now (0:
    // after the simulator's answer delay).
    HRESULT Submit(OrvInParams* rip, OrvComPtr<IOrvEventCallback> callback,
                   std::function<orvsim::Reply()> answer, std::wstring* why, ULONG delayMs = 0);

    std::wstring controller_;
    ULONGLONG ownerId_ = 0;
};
