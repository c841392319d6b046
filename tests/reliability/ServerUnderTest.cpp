/*
 * Brings up the server module and a controller simulator, and takes them down in an order that
 * makes the final unload check meaningful. Start prefers a simulator registered on the system and
 * otherwise registers the linked-in one, whose cookie then tells Stop to revoke it and wait for it
 * to finish. Accessors come from NewAccessor through the module's class factory, and clients must
 * release them before Stop if the check is to succeed.
 */
#include "tests/reliability/ServerUnderTest.h"

#include "simulator/OrvControllerSimRegistration.h"
#include "simulator/OrvSimCore.h"
#include "simulator/OrvSimThread.h"

#include <chrono>
#include <thread>

#ifndef _WIN32
#include "module/OrvEventLogExports.h"
#include "module/OrvEventLogModule.h"
#endif

namespace orvrel {

// The unload result is dropped here, so a test that cares calls Stop itself; the second call then
// returns at once.
ServerUnderTest::~ServerUnderTest() { Stop(); }

HRESULT ServerUnderTest::Start() {
    if (started_) return S_OK;
#ifdef _WIN32
    module_ = LoadLibraryW(L"OrvEventLog.dll");
    if (!module_) return HRESULT_FROM_WIN32(GetLastError());
    getClassObject_ = reinterpret_cast<decltype(getClassObject_)>(
        reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
    canUnloadNow_ = reinterpret_cast<decltype(canUnloadNow_)>(
        reinterpret_cast<void*>(GetProcAddress(module_, "DllCanUnloadNow")));
    if (!getClassObject_ || !canUnloadNow_) return E_NOINTERFACE;
    description_ = L"OrvEventLog.dll";
#else
    OrvEventLogModuleStart(nullptr);
    description_ = L"the linked-in module";
#endif
    // Set before the simulator steps, so that Stop still cleans up when one of them fails.
    started_ = true;

    // A simulator registered on the system serves when there is one.
    OrvComPtr<IOrvHelperFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IOrvHelperFactory, factory.put_void());
    if (SUCCEEDED(hr)) {
        description_ += L" with the registered OrvControllerSim.dll";
    } else {
        hr = OrvRegisterControllerSim(&simulatorCookie_);
        if (FAILED(hr)) return hr;
        hr = CoCreateInstance(CLSID_OrvConnection, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IOrvHelperFactory, factory.put_void());
        if (FAILED(hr)) return hr;
        description_ += L" with the linked-in simulator";
    }
    // The factory is released on return; control_ is the reference that stays.
    return factory.As(IID_IOrvSimControl, &control_);
}

HRESULT ServerUnderTest::Stop() {
    if (!started_) return S_OK;
    // Our own reference goes first, since it would keep the simulator alive through the wait
    // below.
    control_.reset();
    if (simulatorCookie_) {
        OrvRevokeControllerSim(simulatorCookie_);
        simulatorCookie_ = 0;
        // The simulator's last state ends with its threads.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Polls for at most 20 seconds. On a timeout Stop carries on and leaves it to the unload
        // check to report what remains.
        while ((orvsim::LiveCores() != 0 || orvsim::LiveThreads() != 0) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Read before the entry points are cleared or the module is stopped, as the answer depends on
    // both.
    const HRESULT unload = CanUnloadNow();
#ifdef _WIN32
    // Unloading is the platform's business (CoFreeUnusedLibraries); the
    // module stays loaded until the process ends.
    getClassObject_ = nullptr;
    canUnloadNow_ = nullptr;
#else
    OrvEventLogModuleStop();
#endif
    started_ = false;
    return unload;
}

HRESULT ServerUnderTest::GetClassObject(REFIID iid, void** ppv) {
#ifdef _WIN32
    if (!getClassObject_) return E_UNEXPECTED;
    return getClassObject_(CLSID_OrvEventLog, iid, ppv);
#else
    return DllGetClassObject(CLSID_OrvEventLog, iid, ppv);
#endif
}

HRESULT ServerUnderTest::CanUnloadNow() {
#ifdef _WIN32
    if (!canUnloadNow_) return E_UNEXPECTED;
    return canUnloadNow_();
#else
    return DllCanUnloadNow();
#endif
}

OrvComPtr<IOrvEventLog> ServerUnderTest::NewAccessor(const wchar_t* url) {
    OrvComPtr<IClassFactory> factory;
    OrvComPtr<IOrvEventLog> accessor;
    if (FAILED(GetClassObject(IID_IClassFactory, factory.put_void()))) return accessor;
    if (FAILED(factory->CreateInstance(nullptr, IID_IOrvEventLog, accessor.put_void()))) {
        return OrvComPtr<IOrvEventLog>();
    }
    if (url) {
        // Init takes a BSTR, so the plain string is copied into one, which the holder frees. If
        // Init fails, the local holder releases the new accessor.
        OrvBstr text = OrvBstr::Copy(url);
        if (!text || FAILED(accessor->Init(text.get()))) return OrvComPtr<IOrvEventLog>();
    }
    return accessor;
}

}  // namespace orvrel
