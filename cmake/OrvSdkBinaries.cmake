# The binaries the SDK ships, named once for its install rules
# (cmake/OrvSdk.cmake) and for its test (tests/sdk):
#
#   ORV_SDK_BINARIES      the targets installed into bin/
#   ORV_SDK_X86_BINARIES  the win32 build's files that the x64 SDK carries in
#                         bin/x86/, for a 64-bit client of the 32-bit
#                         component in the DLL surrogate
#
# A binary that joins the SDK is added here, and gets its version resource
# from orv_add_version_resource (cmake/OrvVersion.cmake). Included in each
# directory that needs the lists (no include guard: the lists are variables
# of the including directory).

set(ORV_SDK_BINARIES OrvEventLog OrvControllerSim orvlog OrvEventLogPS OrvControllerSimPS
    OrvEventLogAuto)
set(ORV_SDK_X86_BINARIES
    OrvEventLog.dll OrvEventLogPS.dll OrvControllerSim.dll OrvControllerSimPS.dll)
