// Asynchronous answers. A request accepted asynchronously becomes a job: its
// answer is computed when it is due (after the simulator's answer delay) and
// handed to the client's callback with OnResult, by one of a few worker
// threads. A job with a time-out is answered at the time-out instead, with
// HRESULT_FROM_WIN32(ERROR_TIMEOUT), when its answer is not ready by then;
// whichever comes second is dropped, so every job is answered exactly once.
//
// A job holds the client's callback and the simulator itself until it is
// answered. No lock is held while a callback runs, so a callback may call
// the helper, the accessor or this queue again.
#pragma once

#include "connection/OrvConnection.h"
#include "OrvHolders.h"
#include "platform/OrvSlimCondition.h"
#include "simulator/OrvSimModel.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace orvsim {

struct Job {
    std::shared_ptr<void> keepAlive;  // released once the job is answered
    OrvComPtr<IOrvEventCallback> callback;
    ULONG userDef = 0;
    ULONG timeOutMs = 0;  // 0: no time-out
    std::function<Reply()> answer;

    bool answered = false;  // guarded by the queue's lock
    // When its time-out is queued for; guarded by the queue's lock.
    orv::SlimCondition::Clock::time_point timeoutDue;
};

// The text of a time-out answer.
std::wstring TimeoutText(ULONG timeOutMs);

class AsyncQueue {
public:
    explicit AsyncQueue(std::size_t workers = 4) : workerCount_(workers) {}
    AsyncQueue(const AsyncQueue&) = delete;
    AsyncQueue& operator=(const AsyncQueue&) = delete;
    ~AsyncQueue() { Stop(); }

    // The state each worker holds while it runs.
    void SetOwner(std::weak_ptr<void> owner) { owner_ = std::move(owner); }

    // Queues job, due delayMs from now. Starts the workers on first use.
    // E_ABORT once stopped, E_OUTOFMEMORY when no worker could be started.
    HRESULT Submit(std::shared_ptr<Job> job, ULONG delayMs);
    // Ends the workers. Queued jobs are dropped unanswered (there are none
    // while the simulator lives: each holds it).
    void Stop();
    // Jobs accepted and not yet answered.
    std::size_t Outstanding() const;
    // Every job accepted has been answered, its callback has returned, and
    // no late answer of a job that timed out is still due.
    bool Idle() const;

private:
    using Clock = orv::SlimCondition::Clock;
    struct Entry {
        std::shared_ptr<Job> job;
        bool timeout;
    };

    void Run();
    // A job answered in time needs its time-out no more: dropped at once,
    // it neither keeps the job (and what its answer holds) alive nor wakes
    // a worker for nothing when it falls due. Called with the lock held.
    void DropTimeout(const Job& job);
    // Hands the reply to the job's callback and lets go of the job's
    // references; called without the lock.
    static void Deliver(Job& job, const Reply& reply);

    const std::size_t workerCount_;
    std::weak_ptr<void> owner_;
    // Waited on for every answer: under Wine a wait that goes to the Wine
    // server would cost more than reading the batch answered.
    mutable orv::SlimCondition wake_;
    std::multimap<Clock::time_point, Entry> entries_;
    std::vector<std::thread> workers_;
    std::size_t outstanding_ = 0;
    std::size_t delivering_ = 0;  // answered, their callbacks not yet returned
    bool stopping_ = false;
};

}  // namespace orvsim
