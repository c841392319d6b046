// A malloc spy for the tests under Windows, where the real runtime
// allocates: registered with CoRegisterMallocSpy, it sees every allocation
// of the task allocator (CoTaskMemAlloc, and the runtime's BSTRs as far as
// they come from it). While a test arms it, it counts the allocations of
// the armed thread (not its reallocations), fails the k-th of them, and keeps each block that
// thread got until the block is freed (on whichever thread), so that the
// test can tell what a call left allocated. Other threads allocate
// normally and are not counted.
#pragma once

#include "platform/OrvPlatform.h"

#include <cstddef>
#include <mutex>
#include <set>

namespace orvrel {

class FailingMallocSpy : public IMallocSpy {
public:
    // Registers the one spy of the process; S_OK or why not.
    static HRESULT Register(FailingMallocSpy* spy);
    static HRESULT Revoke();

    // Arms the calling thread: its k-th allocation from now (1-based) fails,
    // 0 fails none. Allocations of no bytes cannot be made to fail and are
    // not counted. Forgets the blocks and the count of an earlier arming.
    void Arm(unsigned long k);
    // Stops counting and failing; the blocks kept stay kept.
    void Disarm();
    // Allocations of the armed thread counted since Arm.
    unsigned long Counted() const;
    // Whether the fault was reached.
    bool Fired() const;
    // Blocks the armed thread got while armed that are not freed yet.
    std::size_t LiveBlocks() const;

    // IUnknown: a static object, never deleted.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // IMallocSpy
    SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T cbRequest) override;
    void* STDMETHODCALLTYPE PostAlloc(void* pActual) override;
    void* STDMETHODCALLTYPE PreFree(void* pRequest, BOOL fSpyed) override;
    void STDMETHODCALLTYPE PostFree(BOOL) override {}
    SIZE_T STDMETHODCALLTYPE PreRealloc(void* pRequest, SIZE_T cbRequest, void** ppNewRequest,
                                        BOOL fSpyed) override;
    void* STDMETHODCALLTYPE PostRealloc(void* pActual, BOOL fSpyed) override;
    void* STDMETHODCALLTYPE PreGetSize(void* pRequest, BOOL) override { return pRequest; }
    SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T cbActual, BOOL) override { return cbActual; }
    void* STDMETHODCALLTYPE PreDidAlloc(void* pRequest, BOOL) override { return pRequest; }
    int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int fActual) override { return fActual; }
    void STDMETHODCALLTYPE PreHeapMinimize() override {}
    void STDMETHODCALLTYPE PostHeapMinimize() override {}

private:
    // Whether the calling thread is the armed one. Called with the lock
    // held.
    bool OnArmedThread() const;

    mutable std::mutex lock_;
    DWORD armedThread_ = 0;
    unsigned long failAt_ = 0;
    unsigned long counted_ = 0;
    bool fired_ = false;
    std::set<void*> live_;
};

}  // namespace orvrel
