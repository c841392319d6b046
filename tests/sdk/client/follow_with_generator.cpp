// The follow example as it stands (its main() renamed), with what it
// cannot do itself around it: the simulator posts events only when told to
// in the process that uses it, so this starts its generator through the
// control interface, with nothing but the SDK's headers and ids.
#define main FollowNewEvents
#include "follow_new_events.cpp"
#undef main

#include "IOrvSimControl.h"
#include "OrvConnection.h"
#include "OrvHolders.h"

#include <cstdio>

int main() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 3;
    int status = 4;
    {
        OrvBstr url = OrvBstr::Copy(L"/plant1/EVENTLOGS/3");
        OrvComPtr<IOrvSimControl> control;
        const HRESULT hr = CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_IOrvSimControl, control.put_void());
        if (FAILED(hr) || FAILED(control->StartGenerator(url.get(), 20))) {
            std::printf("the simulator's generator did not start: 0x%08lX\n",
                        static_cast<unsigned long>(static_cast<ULONG>(hr)));
        } else {
            status = FollowNewEvents();
            control->StopGenerator(url.get());
        }
    }
    CoUninitialize();
    return status;
}
