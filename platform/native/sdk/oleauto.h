// The Windows SDK header of this name, for the native build: our platform
// layer declares what the SDK would, so a client source written for
// Windows (the client header among them) compiles unchanged.
#pragma once
#include "platform/OrvPlatform.h"
