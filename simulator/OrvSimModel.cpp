/*
 * Creates controllers and logs on first mention and turns each checked request into a reply.
 * Answer reaches a single log through Log, so even a count or a clear of a new name first builds
 * that log with its history, while ClearAllLogs touches just the logs that exist.
 */
#include "simulator/OrvSimModel.h"

#include "simulator/OrvSimHistory.h"
#include "simulator/OrvSimText.h"

#include <ctime>

namespace orvsim {

ULONG CurrentTime() {
    const std::time_t now = std::time(nullptr);
    return now <= 0 ? 0 : static_cast<ULONG>(now);
}

// The reference stays good while further logs are added, since std::map does not move its
// elements.
EventLog& Model::Log(const std::wstring& controller, const std::wstring& log) {
    Logs& logs = controllers_[controller];
    auto found = logs.find(log);
    if (found != logs.end()) return found->second.log;
    if (newLogs_.generatedPerSecond) created_.emplace_back(controller, log);
    LogEntry& entry = logs[log];
    // Of a history longer than the buffer only the events it keeps are
    // made: the log starts at the number the first of them has.
    const ULONG events = newLogs_.historyEvents;
    const ULONG kept = events < newLogs_.capacity ? events : newLogs_.capacity;
    // With 300 events and a capacity of 100, first is 200: events 200 to 299 are made and numbered
    // 201 to 300, as if the earlier ones had dropped out.
    const ULONG first = events - kept;  // index of the first event kept
    entry.log = EventLog(newLogs_.capacity, first + 1);
    const ULONG seed = SeedOf(log);
    const ULONG now = clock_();
    for (ULONG i = first; i < events; ++i) {
        entry.log.Post(HistoryEvent(seed, i, events, now), nullptr, nullptr);
    }
    // Taken before the log is handed out, so later posts all have higher numbers; without history
    // it is 0.
    entry.historyEnd = entry.log.LastPosted();
    return entry.log;
}

const Model::Logs* Model::LogsOf(const std::wstring& controller) const {
    // Uses find because operator[] would create the controller.
    auto found = controllers_.find(controller);
    return found == controllers_.end() ? nullptr : &found->second;
}

Reply Model::Answer(const Request& request) {
    switch (request.kind) {
        case RequestKind::NumberOfEvents:
            return Reply::Text(L"-NoOfEvents " +
                               SignedDecimal(LONG(Log(request.controller, request.log).Count())));
        case RequestKind::BufferSize:
            return Reply::Text(L"-NoOfEvents " +
                               SignedDecimal(LONG(Log(request.controller, request.log).Capacity())));
        case RequestKind::ReadLog: {
            const EventLog& log = Log(request.controller, request.log);
            return Reply::Text(
                log.FormatReply(log.Select(request.mark, request.maxCount, request.mode)));
        }
        case RequestKind::ClearLog:
            Log(request.controller, request.log).Clear();
            return Reply();
        case RequestKind::ClearAllLogs:
            for (auto& [name, entry] : controllers_[request.controller]) entry.log.Clear();
            return Reply();
    }
    return Reply();
}

}  // namespace orvsim
