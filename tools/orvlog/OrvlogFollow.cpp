// follow: subscribe first, then read. Every read starts at the mark of the
// last event read, on this one thread, and a notification only says "read
// again"; so an event posted while the backlog is read is fetched by the
// next read after it, never twice and never not at all, however the
// notifications fall.
#include "tools/orvlog/OrvlogCommands.h"
#include "tools/orvlog/OrvlogPrinter.h"

namespace orvlog {

namespace {

enum class ReadOutcome { CaughtUp, Done, Failed };

class Follower {
public:
    Follower(const Options& options, EventSource& source, Console& console, Wakeup& wakeup)
        : options_(options), source_(source), console_(console), wakeup_(wakeup) {
        if (options.forSeconds) {
            deadline_ = Wakeup::Clock::now() + std::chrono::seconds(*options.forSeconds);
        }
    }

    int Run() {
        std::optional<ULONG> mark = options_.after;
        if (!mark && FAILED(Newest(&mark))) return ReportFailure(console_, source_.LastFailure());
        EventPrinter printer(options_, console_, EventLogRetrievalMode_FIFO, mark, options_.count,
                             nullptr);
        printer.Begin();
        // Without a mark (an empty log) mark 0 reads from the oldest event,
        // whatever its number.
        params_.mark = mark.value_or(0);

        ReadOutcome outcome = ReadNew(printer);
        while (outcome == ReadOutcome::CaughtUp) {
            if (wakeup_.Wait(deadline_) != Wakeup::Reason::Notified) break;
            outcome = ReadNew(printer);
        }
        if (outcome == ReadOutcome::Failed) return ReportFailure(console_, source_.LastFailure());
        return kExitSuccess;
    }

private:
    // Where the backlog starts without --after: at the newest event, so that
    // only what comes after it is printed.
    HRESULT Newest(std::optional<ULONG>* newest) {
        OrvRetrievalParams params = {};
        params.mark = 0;
        params.noOfElts = 1;
        std::vector<LogEvent> events;
        const HRESULT hr = source_.ReadBatch(EventLogRetrievalMode_LIFO, &params, &events);
        if (SUCCEEDED(hr) && !events.empty()) *newest = events.front().sequenceNumber;
        return hr;
    }

    bool TimeIsUp() const {
        return wakeup_.StopRequested() || (deadline_ && Wakeup::Clock::now() >= *deadline_);
    }

    // Everything after the mark, batch by batch.
    ReadOutcome ReadNew(EventPrinter& printer) {
        while (true) {
            if (TimeIsUp()) return ReadOutcome::Done;
            params_.noOfElts = options_.batch;
            std::vector<LogEvent> events;
            if (FAILED(source_.ReadBatch(EventLogRetrievalMode_FIFO, &params_, &events))) {
                return ReadOutcome::Failed;
            }
            if (!printer.Print(events)) return ReadOutcome::Done;
            if (params_.bLast || events.empty()) return ReadOutcome::CaughtUp;
        }
    }

    const Options& options_;
    EventSource& source_;
    Console& console_;
    Wakeup& wakeup_;
    std::optional<Wakeup::Clock::time_point> deadline_;
    OrvRetrievalParams params_ = {};
};

}  // namespace

int RunFollow(const Options& options, EventSource& source, Console& console,
              const std::shared_ptr<Wakeup>& wakeup) {
    ULONG cookie = 0;
    if (FAILED(source.Subscribe(wakeup, &cookie))) {
        return ReportFailure(console, source.LastFailure());
    }
    int status = Follower(options, source, console, *wakeup).Run();
    // Whatever ended the walk, the subscription ends with it.
    if (FAILED(source.Unsubscribe(cookie))) {
        ReportFailure(console, source.LastFailure());
        status = kExitFailure;
    }
    return status;
}

}  // namespace orvlog
