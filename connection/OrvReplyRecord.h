// The reply record of one request (OrvOutParams): who fills one, whether a
// request answers in it, and a holder for a record of one's own.
#pragma once

#include "connection/OrvConnection.h"

#include <string_view>

// No call record, or a synchronous one: the answer comes in the reply
// record itself rather than through the callback.
inline bool OrvIsSynchronous(const OrvInParams* rip) { return !rip || rip->callType == Sync; }

// A record with no verdict yet and no reply text. For a record that holds
// nothing to free, such as one a caller handed in uninitialised.
inline void OrvInitReply(OrvOutParams* record, ULONG userDef = 0) {
    record->hr = S_OK;
    VariantInit(&record->data);
    record->userDef = userDef;
    record->reserved = 0;
}

// The verdict hr, and the reply text when there is one, into a record that
// holds no text yet. E_OUTOFMEMORY when the text cannot be allocated: the
// record then has the verdict and no text.
inline HRESULT OrvFillReply(OrvOutParams* record, HRESULT hr) {
    record->hr = hr;
    return S_OK;
}
inline HRESULT OrvFillReply(OrvOutParams* record, HRESULT hr, std::wstring_view text) {
    record->hr = hr;
    BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!copy) return E_OUTOFMEMORY;
    record->data.vt = VT_BSTR;
    record->data.bstrVal = copy;
    return S_OK;
}

// A reply record of one's own: empty from the start, its reply text freed
// when it goes or is cleared.
class OrvReplyRecord {
public:
    explicit OrvReplyRecord(ULONG userDef = 0) { OrvInitReply(&record_, userDef); }
    OrvReplyRecord(const OrvReplyRecord&) = delete;
    OrvReplyRecord& operator=(const OrvReplyRecord&) = delete;
    ~OrvReplyRecord() { Clear(); }

    void Clear() {
        VariantClear(&record_.data);
        OrvInitReply(&record_);
    }
    // A new verdict and reply text in place of the old; userDef stays.
    HRESULT Fill(HRESULT hr) {
        VariantClear(&record_.data);
        return OrvFillReply(&record_, hr);
    }
    HRESULT Fill(HRESULT hr, std::wstring_view text) {
        VariantClear(&record_.data);
        return OrvFillReply(&record_, hr, text);
    }

    OrvOutParams* get() { return &record_; }
    const OrvOutParams* get() const { return &record_; }
    OrvOutParams* operator->() { return &record_; }
    const OrvOutParams* operator->() const { return &record_; }

private:
    OrvOutParams record_ = {};
};
