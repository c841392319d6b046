// The reply record of one request, cleared on every way out of the request:
// the reply text is freed and the numbers reset.
#pragma once

#include "connection/OrvReplyRecord.h"

class CSmartStruct {
public:
    CSmartStruct() = default;
    CSmartStruct(const CSmartStruct&) = delete;
    CSmartStruct& operator=(const CSmartStruct&) = delete;
    virtual ~CSmartStruct() = default;

    void Clear() { record_.Clear(); }

    OrvOutParams* get() { return record_.get(); }
    OrvOutParams* operator->() { return record_.get(); }

private:
    OrvReplyRecord record_;
};
