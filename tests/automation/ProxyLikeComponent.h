// OrvEventLog as the reader meets it in another process (a 64-bit script
// host and the 32-bit component in the DLL surrogate): registered for the
// test's thread under CLSID_OrvEventLog, it makes accessors that pass every
// call on to the real component in this process, but whose enumerators
// offer IEnumEvents alone, as a proxy does. So the reader cannot read the
// records in place and copies them with RemNext, into task memory that it
// must free.
#pragma once

#include "OrvEventLog.h"
#include "OrvHolders.h"
#include "platform/OrvPlatform.h"

namespace autotest {

class ProxyLikeComponent {
public:
    ProxyLikeComponent() = default;
    ProxyLikeComponent(const ProxyLikeComponent&) = delete;
    ProxyLikeComponent& operator=(const ProxyLikeComponent&) = delete;
    // Revokes the registration.
    ~ProxyLikeComponent();

    // Takes the real component's class factory, then registers its own in
    // its place for the calling thread's apartment.
    HRESULT Register();

    // The RemNext calls that reached the enumerators, and the enumerators
    // that are still alive.
    ULONG RemNextCalls() const { return counts_.remNextCalls; }
    ULONG LiveEnumerators() const { return counts_.liveEnumerators; }

    struct Counts {
        ULONG remNextCalls = 0;
        ULONG liveEnumerators = 0;
    };

private:
    Counts counts_;
    OrvComPtr<IClassFactory> factory_;
    DWORD cookie_ = 0;
};

}  // namespace autotest
