// The one module object of OrvControllerSim.dll and its object map: the
// helper factory, under the connection component's class id, is the only
// class. It cannot be aggregated.
#include "simulator/OrvControllerSimModule.h"

#include "connection/OrvConnection.h"
#include "framework/OrvObjectMap.h"
#include "simulator/COrvSimHelperFactory.h"

CComModule g_orvControllerSimModule;

namespace {

OrvObjectMapEntry g_objectMap[] = {
    ORV_OBJECT_ENTRY_NON_AGGREGATABLE(CLSID_OrvConnection, COrvSimHelperFactory,
                                      IDR_ORVCONTROLLERSIM),
    ORV_OBJECT_MAP_END,
};

}  // namespace

void OrvControllerSimModuleStart(HINSTANCE instance) {
    g_orvControllerSimModule.Init(g_objectMap, instance);
}

void OrvControllerSimModuleStop() { g_orvControllerSimModule.Term(); }
