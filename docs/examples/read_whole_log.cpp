// Reading a whole log, oldest event first, batch by batch. The state of the
// walk is the OrvRetrievalParams record: the component writes the mark of
// the last event delivered, the number delivered and the last-batch flag
// into it, and the next call passes it back.
#include "OrvHolders.h"
#include "OrvEventLog.h"

#include <cstdio>

namespace {

// One record handed out by RemNext. It is a deep copy that belongs to the
// caller: its string arguments are BSTRs and its argument array is task
// memory (allocated also when the record has no arguments).
struct ReceivedEvent {
    OrvElogMsg record = {};

    ReceivedEvent() = default;
    ReceivedEvent(const ReceivedEvent&) = delete;
    ReceivedEvent& operator=(const ReceivedEvent&) = delete;
    ~ReceivedEvent() {
        for (ULONG i = 0; record.arguments && i < record.noArgs; ++i) {
            if (record.arguments[i].msgDef == ElogStr) {
                SysFreeString(record.arguments[i].theArg.argStr);
            }
        }
        CoTaskMemFree(record.arguments);
    }
};

unsigned long Hex(HRESULT hr) { return static_cast<unsigned long>(static_cast<ULONG>(hr)); }

int Run() {
    OrvComPtr<IOrvEventLog> log;
    HRESULT hr = CoCreateInstance(CLSID_OrvEventLog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IOrvEventLog, log.put_void());
    OrvBstr url = OrvBstr::Copy(L"/plant1/EVENTLOGS/1");
    if (SUCCEEDED(hr)) hr = log->Init(url.get());
    if (FAILED(hr)) {
        std::printf("binding failed with 0x%08lX\n", Hex(hr));
        return 1;
    }

    OrvRetrievalParams params = {};  // mark 0: start before the oldest event
    unsigned long events = 0;
    unsigned long batches = 0;
    ULONG first = 0;
    ULONG last = 0;
    do {
        // -1 (RetrieveOptimal) lets the controller choose the batch size;
        // the component leaves the count of the previous batch here.
        params.noOfElts = -1;
        OrvComPtr<IEnumEvents> batch;
        hr = log->GetEnumEvents2(nullptr, EventLogRetrievalMode_FIFO, &params, batch.put());
        if (FAILED(hr)) {
            std::printf("GetEnumEvents2 failed with 0x%08lX\n", Hex(hr));
            return 1;
        }
        ++batches;
        while (true) {
            ReceivedEvent event;
            ULONG fetched = 0;
            hr = batch->RemNext(1, &event.record, &fetched);
            if (FAILED(hr)) {
                std::printf("RemNext failed with 0x%08lX\n", Hex(hr));
                return 1;
            }
            if (fetched == 0) break;
            const ULONG number = event.record.sequenceNumber;
            // Numbers go up by one per event: a jump means that the ring
            // buffer overwrote events while the log was read.
            if (events > 0 && number != last + 1) {
                std::printf("lost %lu events before %lu\n",
                            static_cast<unsigned long>(number - last - 1),
                            static_cast<unsigned long>(number));
            }
            if (events == 0) first = number;
            last = number;
            ++events;
        }
        // A batch without events ends the walk even if a confused
        // controller did not set the flag.
    } while (!params.bLast && params.noOfElts > 0);

    std::printf("read %lu events in %lu batches, sequence numbers %lu to %lu\n", events, batches,
                static_cast<unsigned long>(first), static_cast<unsigned long>(last));
    return 0;
}

}  // namespace

int main() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
    const int status = Run();
    CoUninitialize();
    return status;
}
