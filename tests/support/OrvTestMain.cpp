// Every test thread of ours lives in the multithreaded apartment.
#include "platform/OrvPlatform.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 3;
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
