// A critical section that lives with its owner, and the only way to take it:
// a scope guard.
#pragma once

#include "platform/OrvPlatform.h"

class OrvCriticalSection {
public:
    OrvCriticalSection() { InitializeCriticalSection(&section_); }
    OrvCriticalSection(const OrvCriticalSection&) = delete;
    OrvCriticalSection& operator=(const OrvCriticalSection&) = delete;
    ~OrvCriticalSection() { DeleteCriticalSection(&section_); }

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
    CRITICAL_SECTION section_;
};
