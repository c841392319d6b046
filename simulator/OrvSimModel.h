// The simulated controllers: each with its event logs by name, both created
// on first use, a new log filled with its default history. The model answers
// checked requests. It takes no lock: its owner serialises every call.
#pragma once

#include "connection/OrvReplyRecord.h"
#include "simulator/OrvSimLog.h"
#include "simulator/OrvSimRequest.h"
#include "simulator/OrvSimSettings.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvsim {

// A helper's answer: the reply record's hr and, when there is one, its
// VT_BSTR text.
struct Reply {
    HRESULT hr = S_OK;
    bool hasText = false;
    std::wstring text;

    static Reply Text(std::wstring text, HRESULT hr = S_OK) {
        Reply r;
        r.hr = hr;
        r.hasText = true;
        r.text = std::move(text);
        return r;
    }
};

// reply into a record that holds no text yet; E_OUTOFMEMORY, the record
// then without its text, when the text cannot be allocated.
inline HRESULT FillReply(OrvOutParams* record, const Reply& reply) {
    return reply.hasText ? OrvFillReply(record, reply.hr, reply.text)
                         : OrvFillReply(record, reply.hr);
}

// Seconds since 1970-01-01 00:00:00 UTC, now.
ULONG CurrentTime();

class Model {
public:
    using Clock = ULONG (*)();
    explicit Model(Clock clock = CurrentTime, NewLogSettings newLogs = DefaultSettings().newLogs)
        : clock_(clock), newLogs_(newLogs) {}

    struct LogEntry {
        EventLog log;
        ULONG historyEnd = 0;  // number of the newest history event
    };
    using Logs = std::map<std::wstring, LogEntry>;

    void TouchController(const std::wstring& controller) { controllers_[controller]; }
    EventLog& Log(const std::wstring& controller, const std::wstring& log);
    // The logs a controller has so far; null for a controller never named.
    const Logs* LogsOf(const std::wstring& controller) const;

    Reply Answer(const Request& request);

    // The logs created since the last call, controller and log name, when
    // new logs get a generator; none otherwise.
    using LogName = std::pair<std::wstring, std::wstring>;
    std::vector<LogName> TakeCreated() noexcept {
        std::vector<LogName> created;
        created.swap(created_);
        return created;
    }
    ULONG GeneratedPerSecond() const { return newLogs_.generatedPerSecond; }

private:
    Clock clock_;
    NewLogSettings newLogs_;
    std::map<std::wstring, Logs> controllers_;
    std::vector<LogName> created_;
};

}  // namespace orvsim
