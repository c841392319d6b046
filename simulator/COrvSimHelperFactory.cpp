/*
 * Turns a URL into the helper of the controller it names. FinalConstruct attaches the shared
 * simulator, which CreateHelper needs for faults and for COrvSimHelper::ForController. A refusal
 * by the controller comes back as S_OK with a null helper and the error in the reply record, so a
 * caller has to read both.
 */
#include "simulator/COrvSimHelperFactory.h"

#include "connection/OrvReplyRecord.h"
#include "simulator/COrvSimHelper.h"
#include "simulator/OrvSimText.h"
#include "simulator/OrvSimUrl.h"

HRESULT COrvSimHelperFactory::FinalConstruct() {
    return orvsim::Guarded([&] {
        AttachSimulator(orvsim::Simulator::Acquire());
        return S_OK;
    });
}

HRESULT STDMETHODCALLTYPE COrvSimHelperFactory::CreateHelper(OrvInParams*, OrvOutParams* pOut,
                                                             BSTR url, REFIID riid,
                                                             void** ppHelper) {
    // Cleared before anything can fail, so the caller finds null on every path that yields no
    // helper.
    if (ppHelper) *ppHelper = nullptr;
    return Run([&] {
        if (!ppHelper) return Fail(E_POINTER, L"OrvControllerSim: CreateHelper needs ppHelper");
        if (!pOut) return Fail(E_POINTER, L"OrvControllerSim: CreateHelper needs a reply record");
        // The caller's record may hold anything: nothing in it is freed.
        OrvInitReply(pOut);
        std::wstring why;
        orvsim::ParsedUrl target;
        HRESULT hr = orvsim::ParseUrl(orvsim::ViewOf(url), &target, &why);
        if (FAILED(hr)) {
            pOut->hr = hr;
            return Fail(hr, why);
        }
        // Taken once the URL has been parsed, since the fault is looked up by controller.
        const std::optional<orvsim::Fault> fault =
            core().TakeFault(target.controller, L"CreateHelper");
        if (fault && fault->kind == OrvSimFault_MethodFails) {
            pOut->hr = fault->hr;
            return Fail(fault->hr, fault->text);
        }
        // A fault whose HRESULT is a success, such as a malformed reply with S_OK, falls through,
        // and the helper is made as usual.
        if (fault && FAILED(fault->hr)) {
            // The controller refuses the connection: no helper.
            // Short of memory, the refusal comes without its text.
            orvsim::FillReply(pOut, orvsim::Reply{fault->hr, fault->hasText, fault->text});
            return S_OK;
        }
        core().TouchController(target.controller);
        // This also fails when the helper does not offer riid.
        hr = COrvSimHelper::ForController(simulator(), target.controller, riid, ppHelper);
        if (FAILED(hr)) {
            pOut->hr = hr;
            return Fail(hr, L"OrvControllerSim: the helper of controller " +
                                orvsim::Quoted(target.controller) + L" could not be made");
        }
        return S_OK;
    });
}
