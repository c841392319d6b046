#include "simulator/OrvSimAsyncQueue.h"

#include "connection/OrvReplyRecord.h"

#include "simulator/OrvSimText.h"
#include "simulator/OrvSimThread.h"

namespace orvsim {

std::wstring TimeoutText(ULONG timeOutMs) {
    return L"OrvControllerSim: no answer within the time-out of " + Decimal(timeOutMs) + L" ms";
}

HRESULT AsyncQueue::Submit(std::shared_ptr<Job> job, ULONG delayMs) {
    orv::SlimCondition::Guard guard(wake_);
    if (stopping_) return E_ABORT;
    if (workers_.empty()) {
        std::shared_ptr<void> owner = owner_.lock();
        if (!owner) return E_ABORT;
        for (std::size_t i = 0; i < workerCount_; ++i) {
            if (!StartThread(workers_, owner, [this] { Run(); })) break;
        }
        if (workers_.empty()) return E_OUTOFMEMORY;
    }
    const Clock::time_point now = Clock::now();
    const ULONG timeOut = job->timeOutMs;
    entries_.emplace(now + std::chrono::milliseconds(delayMs), Entry{job, false});
    // An answer due at the very moment of the time-out is still in time: it
    // was queued first and is taken first.
    if (timeOut != 0) {
        const Clock::time_point due = now + std::chrono::milliseconds(timeOut);
        job->timeoutDue = due;
        entries_.emplace(due, Entry{std::move(job), true});
    }
    ++outstanding_;
    wake_.WakeOne();
    return S_OK;
}

void AsyncQueue::Stop() {
    std::multimap<Clock::time_point, Entry> dropped;
    std::vector<std::thread> workers;
    {
        orv::SlimCondition::Guard guard(wake_);
        stopping_ = true;
        dropped.swap(entries_);
        workers.swap(workers_);
    }
    wake_.WakeAll();
    EndThreads(workers);
}

std::size_t AsyncQueue::Outstanding() const {
    orv::SlimCondition::Guard guard(wake_);
    return outstanding_;
}

bool AsyncQueue::Idle() const {
    orv::SlimCondition::Guard guard(wake_);
    if (outstanding_ != 0 || delivering_ != 0) return false;
    // What may be left are late answers of jobs that timed out, which
    // must be seen to be dropped; the time-outs of jobs answered in time
    // went with their answers.
    for (const auto& entry : entries_) {
        if (!entry.second.timeout) return false;
    }
    return true;
}

void AsyncQueue::DropTimeout(const Job& job) {
    if (job.timeOutMs == 0) return;
    const auto due = entries_.equal_range(job.timeoutDue);
    for (auto it = due.first; it != due.second; ++it) {
        if (it->second.timeout && it->second.job.get() == &job) {
            entries_.erase(it);
            return;
        }
    }
}

void AsyncQueue::Deliver(Job& job, const Reply& reply) {
    {
        OrvReplyRecord result(job.userDef);
        if (FAILED(FillReply(result.get(), reply))) result->hr = E_OUTOFMEMORY;
        job.callback->OnResult(result.get());
    }
    job.callback.reset();
    // May be the simulator's last reference: its shutdown then runs here.
    job.keepAlive.reset();
}

void AsyncQueue::Run() {
    orv::SlimCondition::Guard guard(wake_);
    while (!stopping_) {
        if (entries_.empty()) {
            wake_.Wait(guard);
            continue;
        }
        const auto first = entries_.begin();
        // A copy: while this worker waits, another may take the entry.
        const Clock::time_point due = first->first;
        if (due > Clock::now()) {
            wake_.WaitUntil(guard, due);
            continue;
        }
        Entry entry = std::move(first->second);
        entries_.erase(first);
        std::shared_ptr<Job> job = std::move(entry.job);
        if (job->answered) continue;

        Reply reply;
        if (entry.timeout) {
            reply.hr = HRESULT_FROM_WIN32(ERROR_TIMEOUT);
            reply.hasText = true;
            reply.text = TimeoutText(job->timeOutMs);
        } else {
            {
                // The answer is computed without the lock, so that a slow
                // one can still be overtaken by its time-out.
                orv::SlimCondition::Released unlocked(guard);
                try {
                    reply = job->answer();
                } catch (...) {
                    reply = Reply::Text(L"OrvControllerSim: out of memory", E_OUTOFMEMORY);
                }
            }
            if (job->answered) continue;  // timed out meanwhile
            DropTimeout(*job);
        }
        job->answered = true;
        --outstanding_;
        ++delivering_;
        {
            orv::SlimCondition::Released unlocked(guard);
            Deliver(*job, reply);
            job.reset();
        }
        --delivering_;
    }
}

}  // namespace orvsim
