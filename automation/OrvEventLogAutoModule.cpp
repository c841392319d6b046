// The one module object and its object map: the reader is the only class
// that a client creates; events and collections come from it.
#include "automation/OrvEventLogAutoModule.h"

#include "automation/COrvEventLogReader.h"
#include "automation/OrvAutoSubscription.h"
#include "automation/OrvAutoTypeLib.h"
#include "framework/OrvObjectMap.h"
#include "OrvEventLogAuto_idl.h"

CComModule g_orvAutoModule;

namespace {

OrvObjectMapEntry g_objectMap[] = {
    ORV_OBJECT_ENTRY_NON_AGGREGATABLE(CLSID_Reader, COrvEventLogReader, IDR_ORVEVENTLOGAUTO),
    ORV_OBJECT_MAP_END,
};

}  // namespace

void OrvAutoModuleStart(HINSTANCE instance) {
    g_orvAutoModule.Init(g_objectMap, instance, &LIBID_OrvEventLog);
}

void OrvAutoModuleStop() {
    g_orvAutoModule.Term();
    OrvAutoUnregisterNotifierClass();
}
