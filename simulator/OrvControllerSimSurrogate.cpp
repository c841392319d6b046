#include "simulator/OrvControllerSimSurrogate.h"

#include "connection/OrvConnection.h"
#include "OrvHolders.h"
#include "simulator/OrvControllerSimModule.h"
#include "simulator/OrvSimCore.h"

#include <cwchar>
#include <cwctype>
#include <string>

namespace {

// The class id that a surrogate's command line names after /Processid:, or
// an empty text when the process is no surrogate.
std::wstring SurrogateClass() {
    std::wstring line = GetCommandLineW();
    for (wchar_t& c : line) c = static_cast<wchar_t>(std::towupper(c));
    const std::wstring option = L"/PROCESSID:";
    const size_t at = line.find(option);
    if (at == std::wstring::npos) return std::wstring();
    return line.substr(at + option.size(), 38);
}

bool NamesOurClass(const std::wstring& text) {
    OLECHAR ours[40] = {};
    StringFromGUID2(CLSID_OrvConnection, ours, 40);
    return _wcsicmp(text.c_str(), ours) == 0;
}

// The registration of the class object that this surrogate offers; 0 when
// it offers none.
LONG g_offered = 0;
LONG g_offering = 0;

// Wine's surrogates never end by themselves, and the first registration
// of a class is the one that answers: a surrogate whose component has let
// go of the simulator would keep answering with a simulator of its own
// that no component reads. So the offer lasts only as long as the
// simulator it was made for.
void WithdrawOffer() {
    const DWORD cookie = static_cast<DWORD>(InterlockedExchange(&g_offered, 0));
    if (cookie != 0) CoRevokeClassObject(cookie);
    InterlockedExchange(&g_offering, 0);
}

}  // namespace

void OrvControllerSimOfferFromSurrogate() {
    if (InterlockedCompareExchange(&g_offering, 1, 0) != 0) return;
    const std::wstring hosted = SurrogateClass();
    if (hosted.empty() || NamesOurClass(hosted)) return;
    OrvComPtr<IUnknown> factory;
    if (FAILED(g_orvControllerSimModule.GetClassObject(CLSID_OrvConnection, IID_IUnknown,
                                                        factory.put_void()))) {
        InterlockedExchange(&g_offering, 0);
        return;
    }
    // Single use, as Wine's surrogate registers the class it hosts: each
    // activation of the component starts a surrogate of its own, and the
    // first client that asks for the simulator after that gets this one.
    // COM keeps its reference on the factory until the offer is withdrawn.
    DWORD cookie = 0;
    if (FAILED(CoRegisterClassObject(CLSID_OrvConnection, factory.get(), CLSCTX_LOCAL_SERVER,
                                     REGCLS_SINGLEUSE, &cookie))) {
        InterlockedExchange(&g_offering, 0);
        return;
    }
    InterlockedExchange(&g_offered, static_cast<LONG>(cookie));
    orvsim::SetSimulatorEndedHook(WithdrawOffer);
}
