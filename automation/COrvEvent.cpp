#include "automation/COrvEvent.h"

#include "automation/OrvAutoEventValues.h"
#include "framework/CComObject.h"
#include "framework/OrvCreator.h"

#include <string>

namespace {

HRESULT CopyText(const std::wstring& text, BSTR* value) {
    if (!value) return E_POINTER;
    *value = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
    return *value ? S_OK : E_OUTOFMEMORY;
}

template <class T, class U>
HRESULT Put(T* out, U value) {
    if (!out) return E_POINTER;
    *out = static_cast<T>(value);
    return S_OK;
}

}  // namespace

HRESULT OrvAutoArgumentArray(const OrvElogMsg& record, VARIANT* value) {
    const ULONG count = record.arguments ? record.noArgs : 0;
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, count);
    if (!array) return E_OUTOFMEMORY;
    VARIANT* cells = nullptr;
    HRESULT hr = SafeArrayAccessData(array, reinterpret_cast<void**>(&cells));
    for (ULONG i = 0; SUCCEEDED(hr) && i < count; ++i) {
        hr = OrvAutoArgumentValue(record.arguments[i], &cells[i]);
    }
    if (cells) SafeArrayUnaccessData(array);
    if (FAILED(hr)) {
        SafeArrayDestroy(array);
        return hr;
    }
    V_VT(value) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(value) = array;
    return S_OK;
}

HRESULT COrvEvent::Create(const OrvElogMsg& record, IDispatch** event) {
    return OrvCreateInitialisedInstance<CComObject<COrvEvent>>(
        IID_IDispatch, reinterpret_cast<void**>(event),
        [&record](COrvEvent& created) { return created.Initialise(record); });
}

HRESULT COrvEvent::Initialise(const OrvElogMsg& record) {
    sequence_ = record.sequenceNumber;
    time_ = record.eventTime;
    type_ = record.type;
    domain_ = record.id;
    number_ = record.number;
    argumentCount_ = static_cast<LONG>(record.arguments ? record.noArgs : 0);
    return OrvAutoArgumentArray(record, arguments_.put());
}

HRESULT COrvEvent::get_Sequence(LONG* value) { return Put(value, sequence_); }
HRESULT COrvEvent::get_Time(DATE* value) { return Put(value, OrvAutoDateOf(time_)); }
HRESULT COrvEvent::get_TimeText(BSTR* value) { return CopyText(OrvAutoIsoTimeOf(time_), value); }
HRESULT COrvEvent::get_Type(LONG* value) { return Put(value, type_); }
HRESULT COrvEvent::get_TypeName(BSTR* value) { return CopyText(OrvAutoTypeNameOf(type_), value); }
HRESULT COrvEvent::get_Domain(LONG* value) { return Put(value, domain_); }
HRESULT COrvEvent::get_Number(LONG* value) { return Put(value, number_); }
HRESULT COrvEvent::get_ArgumentCount(LONG* value) { return Put(value, argumentCount_); }

HRESULT COrvEvent::get_Arguments(VARIANT* value) {
    if (!value) return E_POINTER;
    VariantInit(value);
    const HRESULT hr = VariantCopy(value, arguments_.get());
    return FAILED(hr) ? Raise(hr, L"The arguments could not be copied: out of memory.") : S_OK;
}

HRESULT COrvEvent::get_Argument(LONG index, VARIANT* value) {
    if (!value) return E_POINTER;
    VariantInit(value);
    if (index < 0 || index >= argumentCount_) {
        return Raise(DISP_E_BADINDEX,
                     L"Argument index " + std::to_wstring(index) + L" is out of range: the event has " +
                         std::to_wstring(argumentCount_) +
                         (argumentCount_ == 1 ? L" argument" : L" arguments") +
                         L", numbered from 0.");
    }
    const HRESULT hr = SafeArrayGetElement(V_ARRAY(arguments_.get()), &index, value);
    return FAILED(hr) ? Raise(hr, L"The argument could not be copied: out of memory.") : S_OK;
}
