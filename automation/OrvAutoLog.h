// The reader's one binding to the OrvEventLog component, through the public
// contract only: CoCreateInstance(CLSID_OrvEventLog), IOrvEventLog,
// IOrvSubscribe and IOrvHelperBase. Every request is synchronous (no
// in-params record). A failure's text is the component's own error text, or
// a sentence of ours where the component has none.
#pragma once

#include "OrvEventLog.h"
#include "OrvHolders.h"
#include "platform/OrvPlatform.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The records of one batch. In the component's own process they are read
// where its enumerator keeps them, which it keeps alive; from an enumerator
// in another process they are copies, freed with the batch. The batch's
// events share it and read their fields from it.
class OrvAutoBatch {
public:
    OrvAutoBatch() = default;
    OrvAutoBatch(const OrvAutoBatch&) = delete;
    OrvAutoBatch& operator=(const OrvAutoBatch&) = delete;
    ~OrvAutoBatch();

    std::size_t Size() const { return count_; }
    bool Empty() const { return count_ == 0; }
    const OrvElogMsg& operator[](std::size_t index) const { return records_[index]; }
    const OrvElogMsg* begin() const { return records_; }
    const OrvElogMsg* end() const { return records_ + count_; }

private:
    friend class OrvAutoLog;

    OrvComPtr<IEnumEvents> enumerator_;  // holds the records read in place
    std::vector<OrvElogMsg> copies_;      // or owns the copies
    const OrvElogMsg* records_ = nullptr;
    std::size_t count_ = 0;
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
    // ones below it (LIFO, mark 0: all); *last tells whether the log held
    // nothing further in that direction.
    HRESULT Read(OrvEventLogRetrievalMode mode, ULONG mark, LONG maxCount,
                 std::shared_ptr<const OrvAutoBatch>* batch, bool* last, std::wstring* failure);
    HRESULT Subscribe(IOrvEventSink* sink, ULONG* cookie, std::wstring* failure);
    HRESULT Unsubscribe(ULONG cookie);

private:
    // The component's error text after hr, or a sentence when it has none.
    HRESULT Failed(HRESULT hr, const wchar_t* operation, std::wstring* failure) const;

    OrvComPtr<IOrvEventLog> log_;
    OrvComPtr<IOrvSubscribe> subscribe_;
    OrvComPtr<IOrvHelperBase> errors_;
};
