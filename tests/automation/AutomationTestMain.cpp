// The tests run in a single-threaded apartment, as a script host and Office
// run their scripts: the reader is apartment-threaded and delivers events on
// this thread.
#include "platform/OrvPlatform.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
