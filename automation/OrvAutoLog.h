// The reader's one binding to the OrvEventLog component, through the public
// contract only: CoCreateInstance(CLSID_OrvEventLog), IOrvEventLog,
// IOrvSubscribe and IOrvHelperBase. Every request is synchronous (no
// in-params record). A failure's text is the component's own error text, or
// a sentence of ours where the component has none.
#pragma once

#include "OrvEventLog.h"
#include "OrvHolders.h"
#include "platform/OrvPlatform.h"

#include <string>
#include <vector>

// The records of one batch; their strings and argument blocks are freed
// with the list.
class OrvAutoRecords {
public:
    OrvAutoRecords() = default;
    OrvAutoRecords(const OrvAutoRecords&) = delete;
    OrvAutoRecords& operator=(const OrvAutoRecords&) = delete;
    ~OrvAutoRecords() { Clear(); }

    void Clear();
    std::vector<OrvElogMsg>& Items() { return items_; }
    const std::vector<OrvElogMsg>& Items() const { return items_; }

private:
    std::vector<OrvElogMsg> items_;
};

class OrvAutoLog {
public:
    // Creates an accessor and binds it to url; the binding before stays when
    // this fails.
    HRESULT Open(const std::wstring& url, std::wstring* failure);
    bool IsOpen() const { return static_cast<bool>(log_); }

    HRESULT Count(LONG* count, std::wstring* failure);
    HRESULT BufferSize(LONG* size, std::wstring* failure);
    HRESULT Clear(bool allLogs, std::wstring* failure);
    // Up to maxCount events after mark (FIFO, oldest first) or the newest
    // ones below it (LIFO, mark 0: all), appended to *records; *last tells
    // whether the log held nothing further in that direction.
    HRESULT Read(OrvEventLogRetrievalMode mode, ULONG mark, LONG maxCount,
                 OrvAutoRecords* records, bool* last, std::wstring* failure);
    HRESULT Subscribe(IOrvEventSink* sink, ULONG* cookie, std::wstring* failure);
    HRESULT Unsubscribe(ULONG cookie);

private:
    // The component's error text after hr, or a sentence when it has none.
    HRESULT Failed(HRESULT hr, const wchar_t* operation, std::wstring* failure) const;

    OrvComPtr<IOrvEventLog> log_;
    OrvComPtr<IOrvSubscribe> subscribe_;
    OrvComPtr<IOrvHelperBase> errors_;
};
