// Subscriptions to new events, and the thread that tells their sinks.
//
// A subscription watches every log of one controller. When events have been
// added to some of its logs, its sink gets one IOrvEventSink::OnEvent per
// such log, with hr S_OK, the subscription's userDef and the text
//     -ChangeCount <n> -Url <log url> -SeqNo <newest>
// where n counts the events added to that log since the subscription last
// told of it (since the subscription began, the first time; a log created
// later counts from the end of its default history) and <newest> is the
// number of the newest event posted to it. Such rounds come at least
// pollTime milliseconds apart; the first comes as soon as there is news.
//
// Once Unsubscribe or EndAll returns, no call to that sink runs or will
// begin (unless they were called by the sink itself, from OnEvent), and the
// subscription's reference on the sink is gone. No lock is held while a sink
// runs, so a sink may call the helper again, Unsubscribe included. A sink
// whose call fails because it is gone (its process ended) loses its
// subscription.
#pragma once

#include "connection/OrvConnection.h"
#include "OrvHolders.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvsim {

// What a subscription needs to know of one log.
struct LogMark {
    std::wstring log;
    ULONG lastPosted = 0;  // number of the newest event ever posted
    ULONG historyEnd = 0;  // number of the newest event of the default history
};

class Notifier {
public:
    // Reads the marks of every log of a controller; called with the
    // notifier's lock held, it takes the model's lock itself.
    using MarksOf = std::function<std::vector<LogMark>(const std::wstring& controller)>;

    explicit Notifier(MarksOf marksOf) : marksOf_(std::move(marksOf)) {}
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;
    ~Notifier() { Stop(); }

    void SetOwner(std::weak_ptr<void> owner) { owner_ = std::move(owner); }

    // A new subscription of owner (an opaque id of the helper that made it);
    // its cookie, never 0 and never handed out before, goes to *cookie.
    HRESULT Subscribe(ULONGLONG owner, const std::wstring& controller,
                      OrvComPtr<IOrvEventSink> sink, ULONG userDef, ULONG pollTimeMs,
                      ULONG* cookie);
    // False when cookie is not a live subscription of owner.
    bool Unsubscribe(ULONGLONG owner, ULONG cookie);
    // Ends every subscription of owner.
    void EndAll(ULONGLONG owner);
    // Events have been posted somewhere.
    void Changed();
    // Ends the thread and every subscription.
    void Stop();
    std::size_t Count() const;
    // No sink is being told, and none is owed news, also news that its poll
    // time holds back.
    bool Idle() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Subscription {
        ULONGLONG owner = 0;
        std::wstring controller;
        OrvComPtr<IOrvEventSink> sink;
        ULONG userDef = 0;
        Clock::duration pollTime{};
        Clock::time_point nextRound{};
        std::map<std::wstring, ULONG> told;  // log -> newest number told of
        bool delivering = false;
    };
    struct Notice {
        ULONG cookie;
        std::wstring text;
    };

    void Run();
    static bool SinkIsGone(HRESULT hr);
    void Drop(ULONG cookie, std::unique_lock<std::mutex>& lock);
    // The newest number of mark's log that sub has told of.
    static ULONG ToldOf(const Subscription& sub, const LogMark& mark);
    // The round of sub due now, appended to notices; false when it has no news.
    bool CollectRound(ULONG cookie, Subscription& sub, std::vector<Notice>* notices);
    // Removes the subscriptions (under the lock) and waits for their sinks
    // to be free; their references go when sinks is destroyed by the caller.
    void RemoveAndWait(std::unique_lock<std::mutex>& lock, const std::vector<ULONG>& cookies,
                       std::vector<OrvComPtr<IOrvEventSink>>* sinks);

    MarksOf marksOf_;
    std::weak_ptr<void> owner_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;      // news, a new subscription, or stop
    std::condition_variable delivered_; // a round has been handed out
    std::map<ULONG, Subscription> subscriptions_;
    std::vector<std::thread> thread_;
    std::thread::id threadId_;
    ULONG nextCookie_ = 1;
    bool news_ = false;
    bool stopping_ = false;
};

// The notification text of one log.
std::wstring ChangeCountText(ULONG count, const std::wstring& logUrl, ULONG newest);

}  // namespace orvsim
