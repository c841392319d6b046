/*
 * Turns each Invoke into one entry of calls. The sequence number is asked of the event object
 * while the call is still running, then the entry is stored, and onCall runs last, so a hook that
 * calls back into the reader already finds its own event recorded.
 */
#include "RecordingReceiver.h"

#include "OrvEventLogAuto_idl.h"

#include <gtest/gtest.h>

namespace autotest {

std::vector<LONG> RecordingReceiver::Sequences() const {
    std::vector<LONG> numbers;
    for (const Call& call : calls) numbers.push_back(call.sequence);
    return numbers;
}

HRESULT RecordingReceiver::QueryInterface(REFIID iid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
        !IsEqualIID(iid, DIID__IOrvEventLogReaderEvents)) {
        return E_NOINTERFACE;
    }
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

HRESULT RecordingReceiver::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}

HRESULT RecordingReceiver::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

// No name is known here, so a caller must use the member ids it already has.
HRESULT RecordingReceiver::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return DISP_E_UNKNOWNNAME;
}

HRESULT RecordingReceiver::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO*, UINT*) {
    if (result) VariantInit(result);
    // Stays -1 if the argument is no object, so that a bad call is still recorded.
    LONG sequence = -1;
    EXPECT_EQ(1u, params->cArgs);
    if (params->cArgs == 1 && V_VT(&params->rgvarg[0]) == VT_DISPATCH) {
        sequence = Get(V_DISPATCH(&params->rgvarg[0]), L"Sequence").Long();
    } else {
        ADD_FAILURE() << "the event is not an object";
    }
    calls.push_back(Call{id, flags, sequence, GetCurrentThreadId()});
    if (onCall) onCall();
    return S_OK;
}

}  // namespace autotest
