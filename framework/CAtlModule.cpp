/*
 * The module constructed last is the global one; destroying another leaves it.
 */
#include "framework/CAtlModule.h"

CAtlModule* g_pOrvModule = nullptr;

CAtlModule::CAtlModule() { g_pOrvModule = this; }

CAtlModule::~CAtlModule() {
    if (g_pOrvModule == this) g_pOrvModule = nullptr;
}
