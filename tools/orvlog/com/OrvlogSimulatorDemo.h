// follow --simulate: starts the controller simulator's live generator on
// the followed log and stops it again, so that a demonstration has events
// to follow. This is the one place where orvlog reaches past the public
// contract: the generator exists only in the simulator. The simulator lives
// in orvlog's own process, or, when orvlog uses the component through the
// DLL surrogate, in the surrogate beside the component, where its control
// interface is reached through its proxy DLL.
#pragma once

#include "OrvHolders.h"
#include "simulator/IOrvSimControl.h"
#include "tools/orvlog/cli/OrvlogOptions.h"
#include "tools/orvlog/commands/OrvlogEventSource.h"

#include <string>

namespace orvlog {

class SimulatedEvents {
public:
    SimulatedEvents() = default;
    SimulatedEvents(const SimulatedEvents&) = delete;
    SimulatedEvents& operator=(const SimulatedEvents&) = delete;
    ~SimulatedEvents() { Stop(); }

    // Fails when the connection component is not the simulator, or cannot be
    // controlled where the component runs.
    HRESULT Start(const std::wstring& logUrl, ULONG eventsPerSecond, Activation activation,
                  Failure* failure);
    void Stop();

private:
    OrvComPtr<IOrvSimControl> control_;
    OrvBstr url_;
};

}  // namespace orvlog
