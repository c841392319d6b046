// Makes the simulator the connection component of this process, without the
// registry: its class object is registered under CLSID_OrvConnection with
// CoRegisterClassObject, in the caller's apartment, until revoked.
#pragma once

#include "platform/OrvPlatform.h"

HRESULT OrvRegisterControllerSim(DWORD* cookie);
HRESULT OrvRevokeControllerSim(DWORD cookie);
