// The commands that answer with a number or a few: info, count, size, and
// clear, which answers with what it cleared.
#include "tools/orvlog/commands/OrvlogCommands.h"
#include "tools/orvlog/commands/OrvlogStart.h"

#include <cstdio>

namespace orvlog {

namespace {

// How many times info reads the four figures before it gives up on two
// reads in a row that agree.
constexpr int kSnapshotReads = 5;

struct Snapshot {
    LONG count = 0;
    LONG size = 0;
    std::optional<ULONG> oldest;
    std::optional<ULONG> newest;

    bool operator==(const Snapshot& o) const {
        return count == o.count && size == o.size && oldest == o.oldest && newest == o.newest;
    }
};

HRESULT ReadSnapshot(EventSource& source, Snapshot* snapshot) {
    HRESULT hr = source.CountEvents(&snapshot->count);
    if (SUCCEEDED(hr)) hr = source.BufferSize(&snapshot->size);
    if (SUCCEEDED(hr)) hr = EndOfLog(source, EventLogRetrievalMode_FIFO, &snapshot->oldest);
    if (SUCCEEDED(hr)) hr = EndOfLog(source, EventLogRetrievalMode_LIFO, &snapshot->newest);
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

// "/c1/EVENTLOGS/1" -> "controller c1". Init has accepted the URL, so it
// has the form /CONTROLLER/EVENTLOGS/LOG; the name may be empty.
std::string ControllerOf(const std::string& url) {
    const std::size_t end = url.find('/', 1);
    const std::string name = url.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    return name.empty() ? "the controller with the empty name" : "controller " + name;
}


// One JSON object per command, on one line, for scripts: a figure that is
// unknown or cannot be true is null.
std::string JsonNumber(bool known, long long value) {
    return known ? std::to_string(value) : "null";
}

std::string JsonSequence(const std::optional<ULONG>& sequenceNumber) {
    return JsonNumber(sequenceNumber.has_value(), sequenceNumber.value_or(0));
}

}  // namespace

int RunInfo(const Options& options, EventSource& source, Console& console) {
    // Four requests are no snapshot of a log that changes meanwhile: they
    // are read again until two reads in a row agree.
    Snapshot previous;
    Snapshot current;
    bool agreed = false;
    for (int read = 0; read < kSnapshotReads && !agreed; ++read) {
        previous = current;
        if (FAILED(ReadSnapshot(source, &current))) {
            return ReportFailure(console, source.LastFailure());
        }
        agreed = read > 0 && current == previous;
    }
    if (!agreed) {
        console.err << "orvlog: the log changed during each of " << kSnapshotReads
                    << " reads; no consistent figures to show\n";
        return kExitFailure;
    }
    // A figure that cannot be true is named in a warning, not shown as fact.
    const bool sizeTrue = current.size >= 0;
    const bool countTrue = current.count >= 0 && !(sizeTrue && current.count > current.size);
    if (!sizeTrue) {
        console.err << "orvlog: the controller reports a buffer size of " << current.size
                    << ", which cannot be; buffer size and fill are not shown\n";
    }
    if (current.count < 0) {
        console.err << "orvlog: the controller reports " << current.count
                    << " events, which cannot be; events and fill are not shown\n";
    } else if (!countTrue) {
        console.err << "orvlog: the controller reports " << current.count
                    << " events in a buffer of " << current.size
                    << ", which cannot be; events and fill are not shown\n";
    }
    if (options.format == OutputFormat::Json) {
        char fill[32] = "null";
        if (countTrue && sizeTrue && current.size > 0) {
            std::snprintf(fill, sizeof fill, "%.1f", 100.0 * current.count / current.size);
        }
        console.out << "{\"events\":" << JsonNumber(countTrue, current.count)
                    << ",\"size\":" << JsonNumber(sizeTrue, current.size)
                    << ",\"fill\":" << fill
                    << ",\"oldest\":" << JsonSequence(current.oldest)
                    << ",\"newest\":" << JsonSequence(current.newest)
                    << "}\n";
        return FlushOutput(console) ? kExitSuccess : OutputFailed(console);
    }
    console.out << Line("events:", countTrue ? std::to_string(current.count) : "-")
                << Line("buffer size:", sizeTrue ? std::to_string(current.size) : "-")
                << Line("fill:", countTrue && sizeTrue ? FillText(current.count, current.size)
                                                       : "-")
                << Line("oldest:", SequenceText(current.oldest))
                << Line("newest:", SequenceText(current.newest));
    return FlushOutput(console) ? kExitSuccess : OutputFailed(console);
}

int RunCount(const Options& options, EventSource& source, Console& console) {
    LONG count = 0;
    if (FAILED(source.CountEvents(&count))) return ReportFailure(console, source.LastFailure());
    if (count < 0) {
        console.err << "orvlog: the controller reports " << count
                    << " events, which cannot be; no count to show\n";
        return kExitFailure;
    }
    if (options.format == OutputFormat::Json) {
        console.out << "{\"events\":" << count << "}\n";
    } else {
        console.out << count << "\n";
    }
    return FlushOutput(console) ? kExitSuccess : OutputFailed(console);
}

int RunSize(const Options& options, EventSource& source, Console& console) {
    LONG size = 0;
    if (FAILED(source.BufferSize(&size))) return ReportFailure(console, source.LastFailure());
    if (size < 0) {
        console.err << "orvlog: the controller reports a buffer size of " << size
                    << ", which cannot be; no size to show\n";
        return kExitFailure;
    }
    if (options.format == OutputFormat::Json) {
        console.out << "{\"size\":" << size << "}\n";
    } else {
        console.out << size << "\n";
    }
    return FlushOutput(console) ? kExitSuccess : OutputFailed(console);
}

int RunClear(const Options& options, EventSource& source, Console& console) {
    unsigned long long saved = 0;
    if (options.backupFile) {
        const int status = BackUpLog(options, source, console, &saved);
        if (status != kExitSuccess) return status;
    }
    if (FAILED(source.Clear(options.allLogs))) return ReportFailure(console, source.LastFailure());
    // What was done is a diagnostic, as everything but events is: a full or
    // closed standard output cannot make a clear that happened look failed.
    if (options.backupFile) {
        console.err << "saved " << saved << (saved == 1 ? " event" : " events") << " to "
                    << *options.backupFile << "\n";
    }
    if (options.allLogs) {
        console.err << "cleared every log of " << ControllerOf(options.url) << "\n";
    } else {
        console.err << "cleared " << options.url << "\n";
    }
    console.err.flush();
    return kExitSuccess;
}

}  // namespace orvlog
