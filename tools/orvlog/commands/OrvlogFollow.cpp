// follow: subscribe first, then read. Every read starts at the mark of the
// last event read, on this one thread, and a notification only says "read
// again"; so an event posted while the backlog is read is fetched by the
// next read after it, never twice and never not at all, however the
// notifications fall. It also reads every --poll seconds, so that a lost
// notification delays an event and loses nothing.
//
// A failed request does not end it: it says so once, waits (doubling the
// wait up to --retry-max), binds to the log and subscribes afresh from the
// second attempt on, and reads on from the last event it printed; whatever
// the log lost meanwhile shows as a gap.
#include "tools/orvlog/commands/OrvlogCommands.h"
#include "tools/orvlog/commands/OrvlogPrinter.h"
#include "tools/orvlog/commands/OrvlogStart.h"

namespace orvlog {

namespace {

// The first wait after a failure; each further one doubles, up to
// --retry-max.
constexpr std::chrono::milliseconds kFirstRetryWait(250);

enum class ReadOutcome { CaughtUp, Done, Failed, OutputFailed };

class Follower {
public:
    Follower(const Options& options, EventSource& source, Console& console,
             const std::shared_ptr<Wakeup>& wakeup)
        : options_(options), source_(source), console_(console), wakeup_(wakeup) {
        if (options.forSeconds) {
            deadline_ = Wakeup::Clock::now() + std::chrono::seconds(*options.forSeconds);
        }
        if (options.stateFile) state_.emplace(*options.stateFile, options.url);
    }

    int Run() {
        if (FAILED(source_.Subscribe(wakeup_, &cookie_))) {
            return ReportFailure(console_, source_.LastFailure());
        }
        subscribed_ = true;
        int status = Follow();
        // Whatever ended the walk, the subscription ends with it.
        if (subscribed_ && FAILED(source_.Unsubscribe(cookie_))) {
            ReportFailure(console_, source_.LastFailure());
            if (status == kExitSuccess) status = kExitFailure;
        }
        if (printer_ && status != kExitReaderGone) {
            console_.err << "orvlog: last event " << printer_->Position().value_or(0) << "\n";
            console_.err.flush();
        }
        return status;
    }

private:
    int Follow() {
        std::optional<ULONG> newest;
        if (FAILED(EndOfLog(source_, EventLogRetrievalMode_LIFO, &newest))) {
            return StoppedOr(ReportFailure(console_, source_.LastFailure()));
        }
        StartPoint start;
        if (!GivenMark(options_, state_ ? &*state_ : nullptr, newest, source_, console_,
                       &start)) {
            return kExitFailure;
        }
        // Without a mark of its own it starts at the newest event, so that
        // only what comes after it is printed.
        if (!start.mark) start.mark = newest;
        std::string why;
        if (state_ && !state_->Store(start.mark.value_or(0), &why)) {
            console_.err << "orvlog: " << why << "\n";
            return kExitFailure;
        }
        printer_.emplace(options_, console_, EventLogRetrievalMode_FIFO,
                         start.checkFirst ? start.mark : std::nullopt, options_.count, nullptr,
                         state_ ? &*state_ : nullptr);
        if (start.writtenUpTo) printer_->ExpectFirstAfter(*start.writtenUpTo);
        if (!printer_->Begin()) return printer_->Status();
        // Without a mark (an empty log) mark 0 reads from the oldest event,
        // whatever its number.
        params_.mark = start.mark.value_or(0);

        std::chrono::milliseconds retryWait = kFirstRetryWait;
        const std::chrono::milliseconds longestWait(1000ull * options_.retryMaxSeconds);
        unsigned failures = 0;
        while (true) {
            if (failures > 0) {
                if (!Pause(retryWait)) return kExitSuccess;
                retryWait = retryWait * 2 < longestWait ? retryWait * 2 : longestWait;
                // Once is chance; twice, the binding or the subscription may
                // be what is broken.
                if ((failures >= 2 || !subscribed_) && !Reconnect()) {
                    ++failures;
                    continue;
                }
            }
            const ReadOutcome outcome = ReadNew();
            if (outcome == ReadOutcome::OutputFailed) return printer_->Status();
            if (outcome == ReadOutcome::Failed) {
                if (failures++ == 0) {
                    console_.err << FailureMessage(source_.LastFailure())
                                 << "; trying again, at most every " << options_.retryMaxSeconds
                                 << " s\n";
                    console_.err.flush();
                }
                continue;
            }
            if (failures > 0 && readSucceeded_) {
                console_.err << "orvlog: reading again after " << failures
                             << (failures == 1 ? " failed attempt" : " failed attempts") << "\n";
                console_.err.flush();
                failures = 0;
                retryWait = kFirstRetryWait;
            }
            if (outcome == ReadOutcome::Done || !AwaitNews()) return kExitSuccess;
        }
    }

    int StoppedOr(int status) const { return wakeup_->StopRequested() ? kExitSuccess : status; }

    bool TimeIsUp() const {
        return wakeup_->StopRequested() || (deadline_ && Wakeup::Clock::now() >= *deadline_);
    }

    // Until a notification or the poll timer; false when follow is to end.
    bool AwaitNews() {
        Wakeup::Clock::time_point until =
            Wakeup::Clock::now() + std::chrono::seconds(options_.pollSeconds);
        if (deadline_ && *deadline_ < until) until = *deadline_;
        const Wakeup::Reason reason = wakeup_->Wait(until);
        return reason != Wakeup::Reason::Stopped && !TimeIsUp();
    }

    // Waits out a back-off; notifications do not shorten it. False when
    // follow is to end meanwhile.
    bool Pause(std::chrono::milliseconds wait) {
        Wakeup::Clock::time_point until = Wakeup::Clock::now() + wait;
        if (deadline_ && *deadline_ < until) until = *deadline_;
        while (Wakeup::Clock::now() < until) {
            if (wakeup_->Wait(until) == Wakeup::Reason::Stopped) return false;
        }
        return !TimeIsUp();
    }

    // A new binding and a new subscription; false when either fails, which
    // is one more failed attempt.
    bool Reconnect() {
        if (subscribed_) source_.Unsubscribe(cookie_);  // the old binding may be gone
        subscribed_ = false;
        if (FAILED(source_.Rebind())) return false;
        subscribed_ = SUCCEEDED(source_.Subscribe(wakeup_, &cookie_));
        return subscribed_;
    }

    // Everything after the mark, batch by batch.
    ReadOutcome ReadNew() {
        readSucceeded_ = false;
        while (true) {
            if (TimeIsUp()) return ReadOutcome::Done;
            params_.noOfElts = options_.batch;
            const ULONG mark = params_.mark;
            std::vector<EventView>& events = batch_.events;
            if (FAILED(source_.ReadBatchInPlace(EventLogRetrievalMode_FIFO, &params_, &batch_))) {
                // The next attempt starts after the last event printed.
                params_ = OrvRetrievalParams{};
                params_.mark = mark;
                return TimeIsUp() ? ReadOutcome::Done : ReadOutcome::Failed;
            }
            readSucceeded_ = true;
            switch (printer_->Print(events)) {
                case EventPrinter::Outcome::Failed: return ReadOutcome::OutputFailed;
                case EventPrinter::Outcome::LimitReached: return ReadOutcome::Done;
                case EventPrinter::Outcome::More: break;
            }
            if (!events.empty() && params_.mark <= mark) {
                // Asked again, the controller would answer the same; the
                // next read starts after the last event that was printed.
                console_.err << "orvlog: the controller answered the request for the events "
                                "after "
                             << mark << " with a batch that ends at " << params_.mark
                             << "; reading again later\n";
                console_.err.flush();
                const ULONG position = printer_->Position().value_or(mark);
                params_ = OrvRetrievalParams{};
                params_.mark = position > mark ? position : mark;
                return ReadOutcome::CaughtUp;
            }
            if (params_.bLast || events.empty()) return ReadOutcome::CaughtUp;
        }
    }

    const Options& options_;
    EventSource& source_;
    Console& console_;
    std::shared_ptr<Wakeup> wakeup_;
    std::optional<Wakeup::Clock::time_point> deadline_;
    std::optional<StateFile> state_;
    EventBatch batch_;  // its storage reused
    std::optional<EventPrinter> printer_;
    OrvRetrievalParams params_ = {};
    ULONG cookie_ = 0;
    bool subscribed_ = false;
    bool readSucceeded_ = false;  // by the last ReadNew
};

}  // namespace

int RunFollow(const Options& options, EventSource& source, Console& console,
              const std::shared_ptr<Wakeup>& wakeup) {
    return Follower(options, source, console, wakeup).Run();
}

}  // namespace orvlog
