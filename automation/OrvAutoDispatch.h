// What every automation object of ours shares: IDispatch served from the
// module's type library, so that the vtable and IDispatch reach the same
// methods, and failures raised as COM errors (ISupportErrorInfo).
//
// A class derives from OrvAutoDispatch<IOrvFoo, &IID_IOrvFoo>, implements
// IOrvFoo's own methods and fails through Raise. Invoke makes sure that an
// IDispatch caller finds the failure's number, source and description in
// its EXCEPINFO, whatever the system's type library Invoke does with them.
#pragma once

#include "automation/OrvAutoError.h"
#include "automation/OrvAutoTypeLib.h"
#include "framework/CComObjectRoot.h"
#include "OrvHolders.h"
#include "platform/OrvPlatform.h"

#include <string>

template <class Interface, const IID* InterfaceId>
class OrvAutoDispatch : public CComObjectRootEx<CComMultiThreadModel>,
                        public Interface,
                        public ISupportErrorInfo {
public:
    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
        if (!info) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        return OrvAutoTypeInfo(*InterfaceId, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        OrvComPtr<ITypeInfo> info;
        const HRESULT hr = OrvAutoTypeInfo(*InterfaceId, info.put());
        if (FAILED(hr)) return hr;
        return info->GetIDsOfNames(names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                                     UINT* argErr) override {
        if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        OrvComPtr<ITypeInfo> info;
        HRESULT hr = OrvAutoTypeInfo(*InterfaceId, info.put());
        if (FAILED(hr)) return hr;
        // Script engines call a property with arguments (Item(1),
        // Argument(0)) as a method, and a method without them as a
        // property: either finds the member.
        if (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) {
            flags |= DISPATCH_METHOD | DISPATCH_PROPERTYGET;
        }
        const unsigned long failuresBefore = failureCount_;
        DISPPARAMS none = {};
        hr = info->Invoke(static_cast<Interface*>(this), id, flags, params ? params : &none,
                          result, excepInfo, argErr);
        if (FAILED(hr) && failureCount_ != failuresBefore) {
            // The method failed through Raise: the caller gets its text, in
            // EXCEPINFO and as the thread's error object.
            OrvAutoFillExcepInfo(failure_, excepInfo);
            SetErrorInfo(0, failure_.info.get());
            return DISP_E_EXCEPTION;
        }
        return hr;
    }

    // ISupportErrorInfo
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override {
        return IsEqualIID(riid, *InterfaceId) ? S_OK : S_FALSE;
    }

protected:
    OrvAutoDispatch() = default;

    // Fails the current call with hr and a description for people.
    HRESULT Raise(HRESULT hr, const std::wstring& description) {
        OrvAutoSetError(*InterfaceId, hr, description, &failure_);
        ++failureCount_;
        return hr;
    }

private:
    OrvAutoFailure failure_;
    unsigned long failureCount_ = 0;
};

// The interface table entries that every such class has.
#define ORV_AUTO_DISPATCH_ENTRIES(I)                                             \
    ORV_INTERFACE_ENTRY(I), OrvInterfaceEntry{&IID_IDispatch, static_cast<I*>(this)}, \
        ORV_INTERFACE_ENTRY(ISupportErrorInfo)
