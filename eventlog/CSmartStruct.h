// The reply record of one request, cleared on every way out of the request:
// the reply text is freed and the numbers reset.
#pragma once

#include "connection/OrvConnection.h"

class CSmartStruct {
public:
    CSmartStruct() {
        record_.hr = S_OK;
        VariantInit(&record_.data);
        record_.userDef = 0;
        record_.reserved = 0;
    }
    CSmartStruct(const CSmartStruct&) = delete;
    CSmartStruct& operator=(const CSmartStruct&) = delete;
    virtual ~CSmartStruct() { Clear(); }

    void Clear() {
        VariantClear(&record_.data);
        record_.hr = S_OK;
        record_.userDef = 0;
        record_.reserved = 0;
    }

    OrvOutParams* get() { return &record_; }
    OrvOutParams* operator->() { return &record_; }

private:
    OrvOutParams record_;
};
