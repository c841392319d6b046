// The event-record text parser: one record text into one OrvElogMsg.
#include "eventlog/COrvEventLog.h"

HRESULT COrvEventLog::ParseElogMsg(OrvElogMsg*, const OLECHAR*) { return E_NOTIMPL; }
HRESULT COrvEventLog::FindQuotedList(const OLECHAR*, const OLECHAR*, OLECHAR*, std::size_t) {
    return E_NOTIMPL;
}
HRESULT COrvEventLog::FindQuotedValue(const OLECHAR*, const OLECHAR*, OLECHAR*, std::size_t) {
    return E_NOTIMPL;
}
HRESULT COrvEventLog::FindPlainValue(const OLECHAR*, const OLECHAR*, OLECHAR*, std::size_t) {
    return E_NOTIMPL;
}
