/*
 * Makes one CreateHelper call on the connection component just to hear why it refuses url. The
 * reason can arrive in two ways: as the factory's own error text when the call fails, or as a BSTR
 * in the reply record when the call succeeds but the record's hr is a failure. The reason is
 * copied into a wstring before the reply and the helper are released on return.
 */
#include "tools/orvlog/com/OrvlogConnectionReason.h"

#include "OrvHolders.h"
#include "connection/OrvConnection.h"

namespace orvlog {

namespace {

// The reply record of one call, its data cleared whatever the outcome.
struct Reply {
    OrvOutParams record = {};
    Reply() { VariantInit(&record.data); }
    // A copy would hold the same BSTR, and VariantClear would then free it twice.
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply() { VariantClear(&record.data); }
};

}  // namespace

std::wstring ConnectionComponentReason(const std::wstring& url, DWORD context) {
    OrvComPtr<IOrvHelperFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_OrvConnection, nullptr, context, IID_IOrvHelperFactory,
                                factory.put_void())) ||
        !factory) {
        return {};
    }
    OrvBstr bstrUrl = OrvBstr::Copy(url.c_str(), static_cast<UINT>(url.size()));
    // A failed allocation looks to the caller just like a component that gave no reason.
    if (!bstrUrl) return {};
    Reply reply;
    OrvComPtr<IOrvHelper> helper;
    const HRESULT hr = factory->CreateHelper(nullptr, &reply.record, bstrUrl.get(),
                                             IID_IOrvHelper, helper.put_void());
    std::wstring reason;
    if (FAILED(hr)) {
        // The call itself failed: the factory's error text says why.
        OrvComPtr<IOrvBase> base;
        OrvBstr text;
        if (SUCCEEDED(factory.As(IID_IOrvBase, &base)) &&
            SUCCEEDED(base->GetLastErrorInfo(text.put())) && text) {
            reason.assign(text.get(), text.Length());
        }
    } else if (FAILED(reply.record.hr) && reply.record.data.vt == VT_BSTR &&
               reply.record.data.bstrVal) {
        reason.assign(reply.record.data.bstrVal, SysStringLen(reply.record.data.bstrVal));
    }
    return reason;
}

}  // namespace orvlog
