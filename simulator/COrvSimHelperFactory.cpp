#include "simulator/COrvSimHelperFactory.h"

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
    if (ppHelper) *ppHelper = nullptr;
    return Run([&] {
        if (!ppHelper) return Fail(E_POINTER, L"OrvControllerSim: CreateHelper needs ppHelper");
        if (!pOut) return Fail(E_POINTER, L"OrvControllerSim: CreateHelper needs a reply record");
        pOut->hr = S_OK;
        VariantInit(&pOut->data);
        pOut->userDef = 0;
        pOut->reserved = 0;
        std::wstring why;
        orvsim::ParsedUrl target;
        HRESULT hr = orvsim::ParseUrl(orvsim::ViewOf(url), &target, &why);
        if (FAILED(hr)) {
            pOut->hr = hr;
            return Fail(hr, why);
        }
        const std::optional<orvsim::Fault> fault =
            core().TakeFault(target.controller, L"CreateHelper");
        if (fault && fault->kind == OrvSimFault_MethodFails) {
            pOut->hr = fault->hr;
            return Fail(fault->hr, fault->text);
        }
        if (fault && FAILED(fault->hr)) {
            // The controller refuses the connection: no helper.
            pOut->hr = fault->hr;
            if (fault->hasText) {
                pOut->data.bstrVal = SysAllocStringLen(fault->text.data(),
                                                       static_cast<UINT>(fault->text.size()));
                if (pOut->data.bstrVal) pOut->data.vt = VT_BSTR;
            }
            return S_OK;
        }
        core().TouchController(target.controller);
        hr = COrvSimHelper::ForController(simulator(), target.controller, riid, ppHelper);
        if (FAILED(hr)) {
            pOut->hr = hr;
            return Fail(hr, L"OrvControllerSim: the helper of controller " +
                                orvsim::Quoted(target.controller) + L" could not be made");
        }
        return S_OK;
    });
}
