// The component as a client process meets it, for the reliability tests: the
// server module's class factory and unload check, and the controller
// simulator as the connection component.
//
// On Windows the module is the real OrvEventLog.dll, loaded from beside the
// test, and the simulator is the OrvControllerSim.dll registered in the
// prefix when there is one, otherwise the simulator linked into the test and
// registered for this process. Natively both are linked in (the module is
// started as a load would start it).
#pragma once

#include "connection/OrvConnection.h"
#include "OrvHolders.h"
#include "OrvEventLog.h"
#include "simulator/IOrvSimControl.h"

#include <string>

namespace orvrel {

class ServerUnderTest {
public:
    ServerUnderTest() = default;
    ServerUnderTest(const ServerUnderTest&) = delete;
    ServerUnderTest& operator=(const ServerUnderTest&) = delete;
    ~ServerUnderTest();

    // Loads the module and makes the simulator available; S_OK or why not.
    HRESULT Start();
    // Releases what Start took and returns the module's unload check, read
    // once the simulator is gone: natively the simulator's objects count on
    // the same module lock as the component's, since both are linked into
    // one program.
    HRESULT Stop();

    HRESULT GetClassObject(REFIID iid, void** ppv);
    // DllCanUnloadNow; natively S_FALSE while the simulator lives (see Stop).
    HRESULT CanUnloadNow();
    // A new accessor from the class factory, bound to url when url is not
    // null; null on any failure.
    OrvComPtr<IOrvEventLog> NewAccessor(const wchar_t* url = nullptr);

    // The simulator's control interface, held for the life of the server so
    // that the simulated controllers keep their state.
    IOrvSimControl* Control() const { return control_.get(); }
    // "OrvEventLog.dll", "linked-in module", and which simulator.
    std::wstring Description() const { return description_; }
    // Whether the simulator runs in this module, so that its states and
    // threads can be counted.
    bool SimulatorLinkedIn() const { return simulatorCookie_ != 0; }

private:
    OrvComPtr<IOrvSimControl> control_;
    DWORD simulatorCookie_ = 0;
    bool started_ = false;
    std::wstring description_;
#ifdef _WIN32
    HMODULE module_ = nullptr;
    HRESULT(STDAPICALLTYPE* getClassObject_)(REFCLSID, REFIID, LPVOID*) = nullptr;
    HRESULT(STDAPICALLTYPE* canUnloadNow_)() = nullptr;
#endif
};

}  // namespace orvrel
