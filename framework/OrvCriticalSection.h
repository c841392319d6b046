// A critical section that lives with its owner, and the only way to take it:
// a scope guard.
#pragma once

#include "platform/OrvPlatform.h"

class OrvCriticalSection {
public:
    // Ready at once.
    OrvCriticalSection() {
        InitializeCriticalSection(&section_);
        initialized_ = true;
    }
    // Ready only after Init, for an owner whose creation must fail when the
    // section cannot be initialised.
    struct Deferred {};
    explicit OrvCriticalSection(Deferred) {}
    OrvCriticalSection(const OrvCriticalSection&) = delete;
    OrvCriticalSection& operator=(const OrvCriticalSection&) = delete;
    ~OrvCriticalSection() {
        if (initialized_) DeleteCriticalSection(&section_);
    }

    // S_OK once the section is ready; a second call changes nothing.
    HRESULT Init() {
        if (!initialized_) {
            if (!InitializeCriticalSectionAndSpinCount(&section_, 0)) return E_OUTOFMEMORY;
            initialized_ = true;
        }
        return S_OK;
    }

    class [[nodiscard]] Guard {
    public:
        explicit Guard(OrvCriticalSection& owner) : section_(&owner.section_) {
            EnterCriticalSection(section_);
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { LeaveCriticalSection(section_); }

    private:
        CRITICAL_SECTION* section_;
    };

    [[nodiscard]] Guard Lock() { return Guard(*this); }

private:
    CRITICAL_SECTION section_{};
    bool initialized_ = false;
};
