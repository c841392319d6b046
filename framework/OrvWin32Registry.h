// Carrying out registry operations on the system registry (Windows only).
#pragma once

#include <vector>

#include "framework/OrvRegistryOperation.h"
#include "platform/OrvPlatform.h"

#ifdef _WIN32
// In order; the first failure stops and is returned as an HRESULT. Deleting
// what is not there counts as done, so removal can run twice.
HRESULT OrvApplyRegistryOperations(const std::vector<OrvRegistryOperation>& operations);
#endif
