#include "simulator/OrvSimCore.h"

#include "framework/CAtlModule.h"
#include "simulator/OrvSimHistory.h"

#include <thread>

namespace orvsim {

namespace {
std::atomic<long> g_liveCores{0};
}

long LiveCores() { return g_liveCores.load(); }

// The model under its lock. A log created meanwhile gets the generator of
// the settings once the lock is let go, since the generator's lock is
// never taken under the model's.
class Core::LockedModel {
public:
    explicit LockedModel(Core& core) : core_(core), lock_(core.modelLock_) {}
    LockedModel(const LockedModel&) = delete;
    LockedModel& operator=(const LockedModel&) = delete;
    ~LockedModel() {
        const std::vector<Model::LogName> created = core_.model_.TakeCreated();
        lock_.unlock();
        if (!created.empty()) core_.StartGenerators(created);
    }
    Model* operator->() { return &core_.model_; }

private:
    Core& core_;
    std::unique_lock<std::mutex> lock_;
};

void Core::StartGenerators(const std::vector<Model::LogName>& created) noexcept {
    for (const auto& [controller, log] : created) {
        try {
            // Fails only while the state shuts down, or without memory: the
            // log then simply has no generator.
            (void)generator_.Start(controller, log, model_.GeneratedPerSecond());
        } catch (...) {
        }
    }
}

Core::Core(const Settings& settings, HRESULT settingsHr, std::wstring settingsWhy)
    : settingsHr_(settingsHr),
      settingsWhy_(std::move(settingsWhy)),
      model_(CurrentTime, settings.newLogs),
      notifier_([this](const std::wstring& controller) { return MarksOf(controller); }),
      generator_([this](const std::wstring& controller, const std::wstring& log) {
          PostGenerated(controller, log);
      }) {
    // Running threads are code of this module: it must not be unloaded
    // before the last of them has ended.
    OrvModuleLock();
    ++g_liveCores;
    for (const Fault& fault : settings.faults) faults_.Add(fault);
}

Core::~Core() {
    Shutdown();
    --g_liveCores;
    OrvModuleUnlock();
}

std::shared_ptr<Core> Core::Create() {
    Settings settings;
    std::wstring why;
    const HRESULT hr = ReadSettings(ProcessEnvironment, &settings, &why);
    std::shared_ptr<Core> core(new Core(settings, hr, std::move(why)));
    core->async_.SetOwner(core);
    core->notifier_.SetOwner(core);
    core->generator_.SetOwner(core);
    return core;
}

void Core::Shutdown() {
    generator_.Stop();
    notifier_.Stop();
    async_.Stop();
}

bool Core::WaitUntilIdle(std::chrono::milliseconds timeout) {
    // Each part may wake another only through events posted, which a
    // generator does; so one look at all three in this order suffices.
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!(generator_.Idle() && async_.Idle() && notifier_.Idle())) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

Reply Core::Answer(const Request& request) {
    return LockedModel(*this)->Answer(request);
}

void Core::TouchController(const std::wstring& controller) {
    std::lock_guard<std::mutex> lock(modelLock_);
    model_.TouchController(controller);
}

void Core::TouchLog(const std::wstring& controller, const std::wstring& log) {
    LockedModel(*this)->Log(controller, log);
}

HRESULT Core::Post(const std::wstring& controller, const std::wstring& log, const Event& event,
                   ULONG* sequenceNumber, std::wstring* why) {
    HRESULT hr = CheckEvent(event, why);
    if (FAILED(hr)) return hr;
    hr = LockedModel(*this)->Log(controller, log).Post(event, sequenceNumber, why);
    if (SUCCEEDED(hr)) notifier_.Changed();
    return hr;
}

void Core::PostGenerated(const std::wstring& controller, const std::wstring& log) {
    try {
        const ULONG seed = SeedOf(log);
        const ULONG now = CurrentTime();
        bool posted;
        {
            LockedModel model(*this);
            EventLog& target = model->Log(controller, log);
            // The events continue the log's series: the one numbered n is
            // event n - 1 of it, as in the default history.
            const Event event = MakeEvent(seed, target.NextSequence() - 1, now);
            posted = SUCCEEDED(target.Post(event, nullptr, nullptr));
        }
        if (posted) notifier_.Changed();
    } catch (...) {
        // Out of memory: this event is not posted; the next tick tries again.
    }
}

HRESULT Core::SetCapacity(const std::wstring& controller, const std::wstring& log,
                          ULONG capacity, std::wstring* why) {
    return LockedModel(*this)->Log(controller, log).SetCapacity(capacity, why);
}

LogState Core::StateOf(const std::wstring& controller, const std::wstring& log) {
    LockedModel model(*this);
    const EventLog& target = model->Log(controller, log);
    return LogState{target.Count(), target.Capacity(), target.Oldest(), target.NextSequence()};
}

std::vector<LogMark> Core::MarksOf(const std::wstring& controller) {
    std::vector<LogMark> marks;
    std::lock_guard<std::mutex> lock(modelLock_);
    if (const Model::Logs* logs = model_.LogsOf(controller)) {
        for (const auto& [name, entry] : *logs) {
            marks.push_back(LogMark{name, entry.log.LastPosted(), entry.historyEnd});
        }
    }
    return marks;
}

void Core::InjectFault(Fault fault) {
    std::lock_guard<std::mutex> lock(modelLock_);
    faults_.Add(std::move(fault));
}

void Core::ClearFaults() {
    std::lock_guard<std::mutex> lock(modelLock_);
    faults_.Clear();
}

std::optional<Fault> Core::TakeFault(const std::wstring& controller, std::wstring_view item) {
    std::lock_guard<std::mutex> lock(modelLock_);
    return faults_.Take(controller, item);
}

namespace {
std::mutex& SimulatorLock() {
    static std::mutex lock;
    return lock;
}
std::weak_ptr<Simulator>& CurrentSimulator() {
    static std::weak_ptr<Simulator> current;
    return current;
}
std::atomic<void (*)()> g_simulatorEnded{nullptr};
}  // namespace

void SetSimulatorEndedHook(void (*hook)()) { g_simulatorEnded.store(hook); }

std::shared_ptr<Simulator> Simulator::Acquire() {
    std::lock_guard<std::mutex> lock(SimulatorLock());
    std::shared_ptr<Simulator> simulator = CurrentSimulator().lock();
    if (!simulator) {
        simulator.reset(new Simulator(Core::Create()));
        CurrentSimulator() = simulator;
    }
    return simulator;
}

Simulator::~Simulator() {
    core_->Shutdown();
    if (void (*ended)() = g_simulatorEnded.load()) ended();
}

}  // namespace orvsim
