// The one module object and its object map: OrvEventLog is the only class.
#include "module/OrvEventLogModule.h"

#include "eventlog/COrvEventLog.h"
#include "framework/OrvObjectMap.h"
#include "OrvEventLog.h"

CComModule g_orvEventLogModule;

namespace {

OrvObjectMapEntry g_objectMap[] = {
    ORV_OBJECT_ENTRY(CLSID_OrvEventLog, COrvEventLog, IDR_ORVEVENTLOG),
    ORV_OBJECT_MAP_END,
};

}  // namespace

void OrvEventLogModuleStart(HINSTANCE instance) {
    g_orvEventLogModule.Init(g_objectMap, instance, &LIBID_ORVEVENTLOGLib);
}

void OrvEventLogModuleStop() {
    g_orvEventLogModule.Term();
}
