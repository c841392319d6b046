// The shared state of the simulator: the model of the controllers, the
// injected faults, the answer delay, the asynchronous answers, the
// subscriptions and the generators, with the locks and threads that serve
// them.
//
// Locks, always taken in this order and never held while a client is
// called: the notifier's, then the model's. The queue's and the
// generator's locks are never held together with another.
#pragma once

#include "simulator/OrvSimAsyncQueue.h"
#include "simulator/OrvSimFaults.h"
#include "simulator/OrvSimGenerator.h"
#include "simulator/OrvSimModel.h"
#include "simulator/OrvSimNotifier.h"
#include "simulator/OrvSimSettings.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class COrvSimHelper;

namespace orvsim {

struct LogState {
    ULONG count = 0;
    ULONG capacity = 0;
    ULONG oldest = 0;
    ULONG next = 0;
};

class Core : public std::enable_shared_from_this<Core> {
public:
    // A state with the settings of the process's environment.
    static std::shared_ptr<Core> Create();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;
    ~Core();

    // S_OK, or the failure with which every request is refused because a
    // setting of the environment is bad (*why: which one and why).
    HRESULT RefusedSettings(std::wstring* why) const {
        if (SUCCEEDED(settingsHr_)) return S_OK;
        *why = settingsWhy_;
        return settingsHr_;
    }

    // Requests and the control interface.
    Reply Answer(const Request& request);
    void TouchController(const std::wstring& controller);
    void TouchLog(const std::wstring& controller, const std::wstring& log);
    HRESULT Post(const std::wstring& controller, const std::wstring& log, const Event& event,
                 ULONG* sequenceNumber, std::wstring* why);
    HRESULT SetCapacity(const std::wstring& controller, const std::wstring& log, ULONG capacity,
                        std::wstring* why);
    LogState StateOf(const std::wstring& controller, const std::wstring& log);
    void InjectFault(Fault fault);
    void ClearFaults();
    std::optional<Fault> TakeFault(const std::wstring& controller, std::wstring_view item);
    void SetAsyncDelay(ULONG milliseconds) { asyncDelayMs_.store(milliseconds); }
    ULONG AsyncDelay() const { return asyncDelayMs_.load(); }

    AsyncQueue& Async() { return async_; }
    Notifier& Subscriptions() { return notifier_; }
    Generator& Generators() { return generator_; }

    // A fresh id for each helper, naming the subscriptions it owns.
    ULONGLONG NewOwnerId() { return ++lastOwnerId_; }

    // The live helper of each controller, for CreateHelper. The map holds no
    // reference: a helper takes itself out when it goes.
    std::mutex& HelpersLock() { return helpersLock_; }
    std::map<std::wstring, COrvSimHelper*>& Helpers() { return helpers_; }

    // Until no generator runs, nothing of the asynchronous answers is due
    // or being delivered and no sink is owed news or being told; false when timeout
    // passes first.
    bool WaitUntilIdle(std::chrono::milliseconds timeout);

    // Ends every thread and subscription.
    void Shutdown();

private:
    class LockedModel;

    Core(const Settings& settings, HRESULT settingsHr, std::wstring settingsWhy);
    void StartGenerators(const std::vector<Model::LogName>& created) noexcept;
    void PostGenerated(const std::wstring& controller, const std::wstring& log);
    std::vector<LogMark> MarksOf(const std::wstring& controller);

    const HRESULT settingsHr_;
    const std::wstring settingsWhy_;
    std::mutex modelLock_;
    Model model_;
    Faults faults_;
    std::atomic<ULONG> asyncDelayMs_{0};
    std::atomic<ULONGLONG> lastOwnerId_{0};

    std::mutex helpersLock_;
    std::map<std::wstring, COrvSimHelper*> helpers_;

    AsyncQueue async_;
    Notifier notifier_;
    Generator generator_;
};

// Simulator states alive in this module now (each with its threads).
long LiveCores();

// What the COM objects hold: while one of them lives, the simulated
// controllers keep their state. The last one to go shuts the state down.
// Called after the module's simulator has ended, once no object of it
// lives any more: what the module offered to other processes on its behalf
// is withdrawn then. Null for none.
void SetSimulatorEndedHook(void (*hook)());

class Simulator {
public:
    // The one simulator of this module, made when none lives.
    static std::shared_ptr<Simulator> Acquire();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;
    ~Simulator();

    Core& core() { return *core_; }

private:
    explicit Simulator(std::shared_ptr<Core> core) : core_(std::move(core)) {}
    std::shared_ptr<Core> core_;
};

}  // namespace orvsim
