/*
 * Turns the HRESULT of a failed creation, interface query or Init into a Failure whose text names
 * the cause and whose advice names the cure; the outOfProcess flag picks the wording for the
 * surrogate.
 */
#include "tools/orvlog/com/OrvlogBindingFailure.h"

#include "connection/OrvConnection.h"

namespace orvlog {

Failure CreationFailure(const char* operation, HRESULT hr, bool outOfProcess) {
    // Any hr not singled out below keeps this general text and gets no advice.
    Failure failure{operation, hr, L"the OrvEventLog component could not be created"};
    if (hr == REGDB_E_CLASSNOTREG) {
        if (outOfProcess) {
            failure.text = L"the OrvEventLog component is not registered to run out of process";
            failure.advice =
                "the 32-bit registration is missing: the 32-bit regsvr32 (SysWOW64 on 64-bit "
                "Windows) registers OrvEventLog.dll for the DLL surrogate";
        } else {
            failure.text = L"the OrvEventLog component is not registered";
            failure.advice = "\"regsvr32 OrvEventLog.dll\" registers it";
        }
    } else if (hr == E_NOINTERFACE) {
        // In process only the text changes; the proxy advice applies to the surrogate alone.
        failure.text = L"the OrvEventLog object lacks an interface";
        if (outOfProcess) {
            failure.advice =
                "out of process its interfaces need their proxies: register OrvEventLogPS.dll "
                "of both architectures, each with the regsvr32 of its own";
        }
    }
    return failure;
}

Failure ConnectionNotRegistered(bool outOfProcess) {
    // A GUID in braces takes 38 characters and the terminating null, so 40 is enough.
    wchar_t clsid[40] = {};
    StringFromGUID2(CLSID_OrvConnection, clsid, 40);
    Failure failure{"Init", REGDB_E_CLASSNOTREG,
                    L"the controller connection component " + std::wstring(clsid) +
                        L" is not registered for this processor architecture",
                    {},
                    "register the controller's connection component, or \"regsvr32 "
                    "OrvControllerSim.dll\" for the controller simulator"};
    // Continues the sentence above, which therefore must not end in a full stop.
    if (outOfProcess) failure.advice += ", with the 32-bit regsvr32 for the surrogate";
    return failure;
}

}  // namespace orvlog
