// The main() of the tests that run orvlog against the component: the test
// thread joins the multithreaded apartment, as orvlog's main() does, and
// natively the component and the simulator are registered in-process the
// way orvlog's main() registers them. Under Wine they come from the
// registry, where the test fixture has put them.
#include "platform/OrvPlatform.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include "tools/orvlog/com/OrvlogInProcessServers.h"
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 3;
    int result = 0;
    {
#ifndef _WIN32
        orvlog::InProcessServers servers;
        result = FAILED(servers.Register()) ? 4 : RUN_ALL_TESTS();
#else
        result = RUN_ALL_TESTS();
#endif
    }
    CoUninitialize();
    return result;
}
