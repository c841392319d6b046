/*
 * Runs one thread that calls a subscriber's sink when the newest number of a log has passed the
 * one last told. Subscribe records the present marks and starts the thread on first use; Changed
 * raises news_ and wakes Run, which collects a round under mutex_ and makes the calls with it
 * released. Ending a subscription waits until its delivering flag is down. Marks are read with
 * mutex_ held and take the model's lock inside it, so a caller must not enter here with the
 * model's lock held.
 */
#include "simulator/OrvSimNotifier.h"

#include "connection/OrvReplyRecord.h"

#include "simulator/OrvSimText.h"
#include "simulator/OrvSimThread.h"
#include "simulator/OrvSimUrl.h"

namespace orvsim {

std::wstring ChangeCountText(ULONG count, const std::wstring& logUrl, ULONG newest) {
    return L"-ChangeCount " + Decimal(count) + L" -Url " + logUrl + L" -SeqNo " + Decimal(newest);
}

// *cookie is written on success alone. E_ABORT means stopped or without a living owner, so
// SetOwner has to come before the first subscription.
HRESULT Notifier::Subscribe(ULONGLONG owner, const std::wstring& controller,
                            OrvComPtr<IOrvEventSink> sink, ULONG userDef, ULONG pollTimeMs,
                            ULONG* cookie) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return E_ABORT;
    // After cookie 4294967295 the counter wraps to 0 and stays there, so no cookie is issued
    // twice.
    if (nextCookie_ == 0) return E_FAIL;  // four billion subscriptions later
    if (thread_.empty()) {
        std::shared_ptr<void> keep = owner_.lock();
        if (!keep) return E_ABORT;
        // The lambda holds a bare this, so a strong reference to the owner is handed over with it.
        if (!StartThread(thread_, std::move(keep), [this] { Run(); })) return E_OUTOFMEMORY;
        threadId_ = thread_.front().get_id();
    }
    Subscription sub;
    sub.owner = owner;
    sub.controller = controller;
    sub.sink = std::move(sink);
    sub.userDef = userDef;
    sub.pollTime = std::chrono::milliseconds(pollTimeMs);
    sub.nextRound = Clock::now();
    // The present marks are the baseline: a log at 300 now and at 303 later gives a count of 3.
    for (const LogMark& mark : marksOf_(controller)) sub.told[mark.log] = mark.lastPosted;
    const ULONG issued = nextCookie_++;
    subscriptions_.emplace(issued, std::move(sub));
    *cookie = issued;
    return S_OK;
}

void Notifier::RemoveAndWait(std::unique_lock<std::mutex>& lock,
                             const std::vector<ULONG>& cookies,
                             std::vector<OrvComPtr<IOrvEventSink>>* sinks) {
    // Only the notifier's thread lowers delivering, so waiting on that thread, as when a sink
    // unsubscribes from OnEvent, would never end.
    const bool onOwnThread = std::this_thread::get_id() == threadId_;
    for (ULONG cookie : cookies) {
        auto found = subscriptions_.find(cookie);
        if (found == subscriptions_.end()) continue;
        if (!onOwnThread) {
            // The wait releases the lock and others may erase the entry meanwhile, so it is looked
            // up by cookie in the predicate and once more afterwards.
            delivered_.wait(lock, [&] {
                auto again = subscriptions_.find(cookie);
                return again == subscriptions_.end() || !again->second.delivering;
            });
            found = subscriptions_.find(cookie);
            if (found == subscriptions_.end()) continue;
        }
        // Moved out, not released here: the release may run client code, which must not happen
        // under the lock.
        sinks->push_back(std::move(found->second.sink));
        subscriptions_.erase(found);
    }
}

bool Notifier::Unsubscribe(ULONGLONG owner, ULONG cookie) {
    // Declared before lock, so that it is destroyed after the lock even when an exception leaves
    // the function.
    std::vector<OrvComPtr<IOrvEventSink>> sinks;
    std::unique_lock<std::mutex> lock(mutex_);
    auto found = subscriptions_.find(cookie);
    if (found == subscriptions_.end() || found->second.owner != owner) return false;
    RemoveAndWait(lock, {cookie}, &sinks);
    lock.unlock();
    return true;  // the sink goes with sinks, outside the lock
}

void Notifier::EndAll(ULONGLONG owner) {
    std::vector<OrvComPtr<IOrvEventSink>> sinks;
    std::unique_lock<std::mutex> lock(mutex_);
    // Cookies are gathered first because RemoveAndWait erases entries and may let go of the lock,
    // which a running loop over the map would not survive.
    std::vector<ULONG> cookies;
    for (const auto& [cookie, sub] : subscriptions_) {
        if (sub.owner == owner) cookies.push_back(cookie);
    }
    RemoveAndWait(lock, cookies, &sinks);
    lock.unlock();
}

void Notifier::Changed() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (subscriptions_.empty()) return;
        // Set under the lock, so it cannot slip in between Run's test and its wait. Several calls
        // may merge into one pass, which reads the newest marks anyway.
        news_ = true;
    }
    wake_.notify_one();
}

void Notifier::Stop() {
    std::vector<OrvComPtr<IOrvEventSink>> sinks;
    std::vector<std::thread> thread;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Set before the waiting below, which can release the lock, so that no new subscription
        // gets in meanwhile.
        stopping_ = true;
        std::vector<ULONG> cookies;
        for (const auto& entry : subscriptions_) cookies.push_back(entry.first);
        RemoveAndWait(lock, cookies, &sinks);
        thread.swap(thread_);
    }
    wake_.notify_all();
    // Runs without the lock, since Run needs mutex_ to see stopping_ and leave.
    EndThreads(thread);
}

std::size_t Notifier::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return subscriptions_.size();
}

// What a sink's call gives when the sink's process has ended or its proxy
// has lost the connection: a sink in another process that can be told
// nothing more. Every other failure is the sink's own answer, which is
// ignored.
bool Notifier::SinkIsGone(HRESULT hr) {
    switch (static_cast<unsigned long>(hr)) {
        case 0x80010108UL:  // RPC_E_DISCONNECTED
        case 0x80010007UL:  // RPC_E_SERVER_DIED
        case 0x80010012UL:  // RPC_E_SERVER_DIED_DNE
        case 0x800401FDUL:  // CO_E_OBJNOTCONNECTED
        case 0x800706BAUL:  // RPC_S_SERVER_UNAVAILABLE
        case 0x800706BEUL:  // RPC_S_CALL_FAILED
        case 0x800706BFUL:  // RPC_S_CALL_FAILED_DNE
            return true;
        default:
            return false;
    }
}

// Ends the subscription of a sink that is gone; its reference goes without
// the lock held, as every call into a client does.
void Notifier::Drop(ULONG cookie, std::unique_lock<std::mutex>& lock) {
    auto found = subscriptions_.find(cookie);
    if (found == subscriptions_.end()) return;
    OrvComPtr<IOrvEventSink> sink = std::move(found->second.sink);
    subscriptions_.erase(found);
    // Others may change the map from here on, so iterators the caller holds are not to be used
    // after the return.
    lock.unlock();
    sink.reset();
    lock.lock();
}

ULONG Notifier::ToldOf(const Subscription& sub, const LogMark& mark) {
    auto told = sub.told.find(mark.log);
    return told == sub.told.end() ? mark.historyEnd : told->second;
}

bool Notifier::Idle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : subscriptions_) {
        const Subscription& sub = entry.second;
        // CollectRound advances told before the sinks are called, so the marks alone would not
        // show calls still under way.
        if (sub.delivering) return false;
        for (const LogMark& mark : marksOf_(sub.controller)) {
            if (mark.lastPosted > ToldOf(sub, mark)) return false;
        }
    }
    return true;
}

bool Notifier::CollectRound(ULONG cookie, Subscription& sub, std::vector<Notice>* notices) {
    bool news = false;
    for (const LogMark& mark : marksOf_(sub.controller)) {
        const ULONG since = ToldOf(sub, mark);
        if (mark.lastPosted <= since) continue;
        news = true;
        notices->push_back(Notice{cookie, ChangeCountText(mark.lastPosted - since,
                                                          LogUrl(sub.controller, mark.log),
                                                          mark.lastPosted)});
        // Counts as told from here on, whatever the sink answers; a failed notice is not repeated.
        sub.told[mark.log] = mark.lastPosted;
    }
    return news;
}

void Notifier::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        // Cleared before the marks are read: a Changed that comes after the reading sets it again
        // and ends the wait.
        news_ = false;
        const Clock::time_point now = Clock::now();
        Clock::time_point wakeAt = Clock::time_point::max();
        std::vector<Notice> notices;
        std::vector<ULONG> round;
        for (auto& [cookie, sub] : subscriptions_) {
            if (now < sub.nextRound) {
                // Its news waits for the next round; look again then.
                if (sub.nextRound < wakeAt) wakeAt = sub.nextRound;
                continue;
            }
            if (CollectRound(cookie, sub, &notices)) {
                // Moves only when there was news, so a subscription quiet for longer than pollTime
                // is told at once.
                sub.nextRound = now + sub.pollTime;
                sub.delivering = true;
                round.push_back(cookie);
            }
        }
        if (round.empty()) {
            if (wakeAt == Clock::time_point::max()) {
                wake_.wait(lock, [this] { return stopping_ || news_; });
            } else {
                wake_.wait_until(lock, wakeAt, [this] { return stopping_ || news_; });
            }
            continue;
        }
        for (Notice& notice : notices) {
            // The sink may have been unsubscribed by an earlier notice.
            auto found = subscriptions_.find(notice.cookie);
            if (found == subscriptions_.end()) continue;
            // This second reference keeps the sink alive through the call even if the sink
            // unsubscribes itself.
            OrvComPtr<IOrvEventSink> sink = found->second.sink;
            OrvReplyRecord event(found->second.userDef);
            const HRESULT filled = event.Fill(S_OK, notice.text);
            lock.unlock();
            const HRESULT told = SUCCEEDED(filled) ? sink->OnEvent(event.get()) : S_OK;
            event.Clear();
            sink.reset();
            lock.lock();
            if (SinkIsGone(told)) Drop(notice.cookie, lock);
        }
        // Lowered after the whole round, so a subscription with three changed logs stays marked
        // through all three calls, and Unsubscribe may also wait for other sinks of the round.
        for (ULONG cookie : round) {
            auto found = subscriptions_.find(cookie);
            if (found != subscriptions_.end()) found->second.delivering = false;
        }
        delivered_.notify_all();
    }
}

}  // namespace orvsim
