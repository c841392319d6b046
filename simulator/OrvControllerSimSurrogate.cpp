#include "simulator/OrvControllerSimSurrogate.h"

#include "connection/OrvConnection.h"
#include "OrvHolders.h"
#include "simulator/OrvControllerSimModule.h"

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

}  // namespace

void OrvControllerSimOfferFromSurrogate() {
    static LONG done = 0;
    if (InterlockedCompareExchange(&done, 1, 0) != 0) return;
    const std::wstring hosted = SurrogateClass();
    if (hosted.empty() || NamesOurClass(hosted)) return;
    OrvComPtr<IUnknown> factory;
    if (FAILED(g_orvControllerSimModule.GetClassObject(CLSID_OrvConnection, IID_IUnknown,
                                                        factory.put_void()))) {
        return;
    }
    // Single use, as Wine's surrogate registers the class it hosts: each
    // activation of the component starts a surrogate of its own, and the
    // first client that asks for the simulator after that gets this one.
    // COM keeps its reference on the factory for as long as the surrogate
    // lives.
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_OrvConnection, factory.get(), CLSCTX_LOCAL_SERVER,
                          REGCLS_SINGLEUSE, &cookie);
}
