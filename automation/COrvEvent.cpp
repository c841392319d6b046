/*
 * Turns one record of a shared batch into automation values. An event is tied to a batch and an
 * index when it is created, and its getters look the record up again on each call. Plain values
 * leave through two small helpers that check the out pointer, while the argument getters build
 * VARIANTs and report a failure with a text.
 */
#include "automation/COrvEvent.h"

#include "automation/OrvAutoEventValues.h"
#include "framework/CComObject.h"
#include "framework/OrvCreator.h"

#include <string>

namespace {

// The length is passed along, so the copy doesn't stop at an embedded null character. Empty text
// still gives an allocated BSTR, which leaves a null result to mean out of memory.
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
    // Without an argument array the count is 0, whatever noArgs says; the result is then an empty
    // array, not an error.
    const ULONG count = record.arguments ? record.noArgs : 0;
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, count);
    if (!array) return E_OUTOFMEMORY;
    VARIANT* cells = nullptr;
    HRESULT hr = SafeArrayAccessData(array, reinterpret_cast<void**>(&cells));
    for (ULONG i = 0; SUCCEEDED(hr) && i < count; ++i) {
        hr = OrvAutoArgumentValue(record.arguments[i], &cells[i]);
    }
    // The lock has to go first, because SafeArrayDestroy refuses a locked array.
    if (cells) SafeArrayUnaccessData(array);
    if (FAILED(hr)) {
        // Frees the cells filled so far along with the array. The caller's value hasn't been
        // touched yet.
        SafeArrayDestroy(array);
        return hr;
    }
    // From here the VARIANT owns the array, and clearing it frees the cells too.
    V_VT(value) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(value) = array;
    return S_OK;
}

HRESULT COrvEvent::Create(std::shared_ptr<const OrvAutoBatch> batch, std::size_t index,
                          IDispatch** event) {
    return OrvCreateInitialisedInstance<CComObject<COrvEvent>>(
        IID_IDispatch, reinterpret_cast<void**>(event), [&](COrvEvent& created) {
            created.batch_ = std::move(batch);
            created.index_ = index;
            return S_OK;
        });
}

LONG COrvEvent::ArgumentCount() const {
    const OrvElogMsg& record = Record();
    return static_cast<LONG>(record.arguments ? record.noArgs : 0);
}

HRESULT COrvEvent::get_Sequence(LONG* value) { return Put(value, Record().sequenceNumber); }
HRESULT COrvEvent::get_Time(DATE* value) { return Put(value, OrvAutoDateOf(Record().eventTime)); }
HRESULT COrvEvent::get_TimeText(BSTR* value) {
    return CopyText(OrvAutoIsoTimeOf(Record().eventTime), value);
}
HRESULT COrvEvent::get_Type(LONG* value) { return Put(value, Record().type); }
HRESULT COrvEvent::get_TypeName(BSTR* value) {
    return CopyText(OrvAutoTypeNameOf(Record().type), value);
}
HRESULT COrvEvent::get_Domain(LONG* value) { return Put(value, Record().id); }
HRESULT COrvEvent::get_Number(LONG* value) { return Put(value, Record().number); }
HRESULT COrvEvent::get_ArgumentCount(LONG* value) { return Put(value, ArgumentCount()); }

HRESULT COrvEvent::get_Arguments(VARIANT* value) {
    if (!value) return E_POINTER;
    // Set to empty first, so that a failure below leaves the caller a VARIANT that can be cleared.
    VariantInit(value);
    const HRESULT hr = OrvAutoArgumentArray(Record(), value);
    return FAILED(hr) ? Raise(hr, L"The arguments could not be copied: out of memory.") : S_OK;
}

HRESULT COrvEvent::get_Argument(LONG index, VARIANT* value) {
    if (!value) return E_POINTER;
    VariantInit(value);
    const LONG count = ArgumentCount();
    // With 2 arguments, 0 and 1 pass while -1 and 2 are refused. A record without an argument
    // array has count 0, so no index gets through to the array access below.
    if (index < 0 || index >= count) {
        return Raise(DISP_E_BADINDEX,
                     L"Argument index " + std::to_wstring(index) + L" is out of range: the event has " +
                         std::to_wstring(count) + (count == 1 ? L" argument" : L" arguments") +
                         L", numbered from 0.");
    }
    const HRESULT hr = OrvAutoArgumentValue(Record().arguments[index], value);
    return FAILED(hr) ? Raise(hr, L"The argument could not be copied: out of memory.") : S_OK;
}
