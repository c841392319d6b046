// The part of an aggregate that carries the class's interfaces. Every
// IUnknown method of those interfaces goes to the outer object, which is the
// aggregate's identity; the outer object is not counted, since it holds the
// aggregate and not the other way round.
#pragma once

#include "platform/OrvPlatform.h"

template <class Base>
class CComContainedObject : public Base {
public:
    explicit CComContainedObject(IUnknown* outer) { this->m_pOuterUnknown = outer; }

    ULONG STDMETHODCALLTYPE AddRef() override { return this->m_pOuterUnknown->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return this->m_pOuterUnknown->Release(); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override {
        return this->m_pOuterUnknown->QueryInterface(iid, ppv);
    }
};
