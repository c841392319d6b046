// The accessor with the operations that no interface carries opened to the
// tests: the record parser and its key finders. A probe is the accessor
// itself under another name, so what a test reaches is what the product runs.
#pragma once

#include "eventlog/COrvEventLog.h"
#include "framework/CComObject.h"
#include "framework/OrvCreator.h"
#include "OrvHolders.h"

class COrvEventLogProbe : public COrvEventLog {
public:
    using COrvEventLog::FindPlainValue;
    using COrvEventLog::FindQuotedList;
    using COrvEventLog::FindQuotedValue;
    using COrvEventLog::ParseElogMsg;

    // A new unbound probe whose one reference *accessor receives; null when
    // it cannot be created.
    static COrvEventLogProbe* Create(OrvComPtr<IOrvEventLog>* accessor) {
        if (FAILED(OrvCreateInstance<CComObject<COrvEventLogProbe>>(IID_IOrvEventLog,
                                                                    accessor->put_void()))) {
            return nullptr;
        }
        return static_cast<COrvEventLogProbe*>(accessor->get());
    }
};
