// The commands that answer with a number or a few: info, count, size, and
// clear, which answers with what it cleared.
#include "tools/orvlog/OrvlogCommands.h"

#include <cstdio>

namespace orvlog {

namespace {

// The sequence number of the first event in mode's order (the oldest for
// FIFO, the newest for LIFO); none when the log is empty.
HRESULT EndOfLog(EventSource& source, OrvEventLogRetrievalMode mode, std::optional<ULONG>* end) {
    OrvRetrievalParams params = {};
    params.mark = 0;  // FIFO: before the oldest; LIFO: from the newest
    params.noOfElts = 1;
    std::vector<LogEvent> events;
    const HRESULT hr = source.ReadBatch(mode, &params, &events);
    if (FAILED(hr)) return hr;
    *end = events.empty() ? std::nullopt : std::optional<ULONG>(events.front().sequenceNumber);
    return hr;
}

std::string Line(const char* label, const std::string& value) {
    std::string line = label;
    line.append(line.size() < 13 ? 13 - line.size() : 1, ' ');
    return line + value + "\n";
}

std::string SequenceText(const std::optional<ULONG>& sequenceNumber) {
    return sequenceNumber ? std::to_string(*sequenceNumber) : "-";
}

std::string FillText(LONG count, LONG size) {
    if (size <= 0 || count < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", 100.0 * count / size);
    return text;
}

// "/c1/EVENTLOGS/1" -> "c1". Init has accepted the URL, so it has the form
// /CONTROLLER/EVENTLOGS/LOG.
std::string ControllerOf(const std::string& url) {
    const std::size_t end = url.find('/', 1);
    return url.substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

}  // namespace

int RunInfo(const Options&, EventSource& source, Console& console) {
    LONG count = 0;
    LONG size = 0;
    std::optional<ULONG> oldest;
    std::optional<ULONG> newest;
    if (FAILED(source.CountEvents(&count)) || FAILED(source.BufferSize(&size)) ||
        FAILED(EndOfLog(source, EventLogRetrievalMode_FIFO, &oldest)) ||
        FAILED(EndOfLog(source, EventLogRetrievalMode_LIFO, &newest))) {
        return ReportFailure(console, source.LastFailure());
    }
    console.out << Line("events:", std::to_string(count))
                << Line("buffer size:", std::to_string(size)) << Line("fill:", FillText(count, size))
                << Line("oldest:", SequenceText(oldest)) << Line("newest:", SequenceText(newest));
    return kExitSuccess;
}

int RunCount(EventSource& source, Console& console) {
    LONG count = 0;
    if (FAILED(source.CountEvents(&count))) return ReportFailure(console, source.LastFailure());
    console.out << count << "\n";
    return kExitSuccess;
}

int RunSize(EventSource& source, Console& console) {
    LONG size = 0;
    if (FAILED(source.BufferSize(&size))) return ReportFailure(console, source.LastFailure());
    console.out << size << "\n";
    return kExitSuccess;
}

int RunClear(const Options& options, EventSource& source, Console& console) {
    if (FAILED(source.Clear(options.allLogs))) return ReportFailure(console, source.LastFailure());
    if (options.allLogs) {
        console.out << "cleared every log of controller " << ControllerOf(options.url) << "\n";
    } else {
        console.out << "cleared " << options.url << "\n";
    }
    return kExitSuccess;
}

}  // namespace orvlog
