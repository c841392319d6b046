// The one platform header of component code.
//
// Component code is ordinary Windows COM code. On Windows this header pulls
// in the SDK; elsewhere it declares the same names over our own small
// implementation (platform/native/), with the sizes and values of 32-bit
// Windows, so the sources build and behave the same for the sanitizer and
// fuzzer builds. Nothing native provides a registry, type libraries or a DLL
// entry point: those are exercised only under Wine.
#pragma once

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <ocidl.h>
#include <olectl.h>

#else

#include "platform/native/OrvTypes.h"
#include "platform/native/OrvGuid.h"
#include "platform/native/OrvBstrVariant.h"
#include "platform/native/OrvTaskMemory.h"
#include "platform/native/OrvThreading.h"
#include "platform/native/OrvStrings.h"
#include "platform/native/OrvComRuntime.h"

#endif

// Both builds: the hooks that make allocations fault-injectable in tests
// (no-ops on Windows).
#include "platform/OrvAllocationFaults.h"
