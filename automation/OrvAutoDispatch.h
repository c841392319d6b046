// What every automation object of ours shares: IDispatch served from the
// module's type library, so that the vtable and IDispatch reach the same
// methods, and failures raised as COM errors (ISupportErrorInfo).
//
// A class derives from OrvAutoDispatch<IOrvFoo, &IID_IOrvFoo>, implements
// IOrvFoo's own methods and fails through Raise. Invoke makes sure that an
// IDispatch caller finds the failure's number, source and description in
// its EXCEPINFO, whatever the system's type library Invoke does with them.
// Where that Invoke costs more than the member itself, a class may call the
// member for a plain call of it (InvokeDirectly).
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
        const unsigned long failuresBefore = failureCount_;
        DISPPARAMS none = {};
        if (!params) params = &none;
        HRESULT hr = S_OK;
        if (!InvokeDirectly(id, flags, *params, result, &hr)) {
            OrvComPtr<ITypeInfo> info;
            hr = OrvAutoTypeInfo(*InterfaceId, info.put());
            if (FAILED(hr)) return hr;
            // Script engines call a property with arguments (Item(1),
            // Argument(0)) as a method, and a method without them as a
            // property: either finds the member.
            if (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) {
                flags |= DISPATCH_METHOD | DISPATCH_PROPERTYGET;
            }
            hr = info->Invoke(static_cast<Interface*>(this), id, flags, params, result, excepInfo,
                              argErr);
        }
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

    // A member that the class calls itself rather than through the type
    // library's Invoke: true when it did, with the member's result in *hr
    // (a failure raised through Raise, as from any member). It takes only
    // calls whose arguments need no conversion and leaves every other call,
    // with the conversions and errors of the type library, to Invoke.
    virtual bool InvokeDirectly(DISPID, WORD, const DISPPARAMS&, VARIANT*, HRESULT*) {
        return false;
    }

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

// A call by method or property get (not a put), as script engines make
// either.
inline bool OrvAutoIsCallOrGet(WORD flags) {
    return (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) != 0 &&
           (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) == 0;
}

// The one positional argument of a call when it is a whole number as
// scripts pass them (Integer or Long, by value or by reference, or a
// Variant by reference holding one); false for anything else.
inline bool OrvAutoSoleWholeNumber(const DISPPARAMS& params, LONG* value) {
    if (params.cArgs != 1 || params.cNamedArgs != 0 || !params.rgvarg) return false;
    const VARIANT* given = &params.rgvarg[0];
    if (V_VT(given) == (VT_BYREF | VT_VARIANT)) {
        given = V_VARIANTREF(given);
        if (!given) return false;
    }
    switch (V_VT(given)) {
        case VT_I2: *value = V_I2(given); return true;
        case VT_I4: *value = V_I4(given); return true;
        case VT_BYREF | VT_I2:
            if (!V_I2REF(given)) return false;
            *value = *V_I2REF(given);
            return true;
        case VT_BYREF | VT_I4:
            if (!V_I4REF(given)) return false;
            *value = *V_I4REF(given);
            return true;
        default: return false;
    }
}

// The interface table entries that every such class has.
#define ORV_AUTO_DISPATCH_ENTRIES(I)                                             \
    ORV_INTERFACE_ENTRY(I), OrvInterfaceEntry{&IID_IDispatch, static_cast<I*>(this)}, \
        ORV_INTERFACE_ENTRY(ISupportErrorInfo)
