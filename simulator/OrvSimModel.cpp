#include "simulator/OrvSimModel.h"

#include "simulator/OrvSimHistory.h"
#include "simulator/OrvSimText.h"

#include <ctime>

namespace orvsim {

ULONG CurrentTime() {
    const std::time_t now = std::time(nullptr);
    return now <= 0 ? 0 : static_cast<ULONG>(now);
}

EventLog& Model::Log(const std::wstring& controller, const std::wstring& log) {
    Logs& logs = controllers_[controller];
    auto found = logs.find(log);
    if (found != logs.end()) return found->second.log;
    LogEntry& entry = logs[log];
    for (const Event& event : DefaultHistory(log, clock_())) {
        entry.log.Post(event, nullptr, nullptr);
    }
    entry.historyEnd = entry.log.LastPosted();
    return entry.log;
}

const Model::Logs* Model::LogsOf(const std::wstring& controller) const {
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
