// Runs one program of docs/examples, compiled unchanged except that its
// main() is renamed OrvExampleMain. Around it this does what the program
// cannot: natively it registers the component and the simulator in-process
// (under Wine they come from the registry), and where the example follows
// new events it has the simulator generate some. The last line says how the
// example ended; the test looks for it.
#include "connection/OrvConnection.h"
#include "OrvHolders.h"
#include "simulator/IOrvSimControl.h"

#include <cstdio>

#ifndef _WIN32
#include "tools/orvlog/com/OrvlogInProcessServers.h"
#endif

int OrvExampleMain();

namespace {

// Starts the simulator's generator on url while it lives.
class Generator {
public:
    Generator(const wchar_t* url, ULONG eventsPerSecond) {
        OrvComPtr<IOrvHelperFactory> connection;
        if (!url || eventsPerSecond == 0) return;
        url_ = OrvBstr::Copy(url);
        if (FAILED(CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IOrvHelperFactory, connection.put_void())) ||
            FAILED(connection.As(IID_IOrvSimControl, &control_)) ||
            FAILED(control_->StartGenerator(url_.get(), eventsPerSecond))) {
            std::printf("the simulator's generator did not start\n");
            control_.reset();
        }
    }
    ~Generator() {
        if (control_) control_->StopGenerator(url_.get());
    }

private:
    OrvBstr url_;
    OrvComPtr<IOrvSimControl> control_;
};

}  // namespace

int main() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 3;
    int status = 4;
    {
#ifndef _WIN32
        orvlog::InProcessServers servers;
        if (FAILED(servers.Register())) {
            std::printf("the in-process servers could not be registered\n");
            CoUninitialize();
            return 4;
        }
#endif
        Generator generator(ORV_EXAMPLE_GENERATOR_URL, ORV_EXAMPLE_GENERATOR_RATE);
        status = OrvExampleMain();
    }
    std::printf("example exit status: %d\n", status);
    std::fflush(stdout);
    CoUninitialize();
    return status;
}
