#include "framework/CAtlModule.h"

CAtlModule* _pAtlModule = nullptr;

CAtlModule::CAtlModule() { _pAtlModule = this; }

CAtlModule::~CAtlModule() {
    if (_pAtlModule == this) _pAtlModule = nullptr;
}
