#include "tests/reliability/FailingMallocSpy.h"

namespace orvrel {

namespace {

// The armed thread's allocation between PreAlloc (or PreRealloc) and
// PostAlloc (PostRealloc), whose block is to be kept.
thread_local bool t_keepNextBlock = false;

}  // namespace

HRESULT FailingMallocSpy::Register(FailingMallocSpy* spy) { return CoRegisterMallocSpy(spy); }

HRESULT FailingMallocSpy::Revoke() { return CoRevokeMallocSpy(); }

void FailingMallocSpy::Arm(unsigned long k) {
    std::lock_guard<std::mutex> guard(lock_);
    armedThread_ = GetCurrentThreadId();
    failAt_ = k;
    counted_ = 0;
    fired_ = false;
    live_.clear();
}

void FailingMallocSpy::Disarm() {
    std::lock_guard<std::mutex> guard(lock_);
    armedThread_ = 0;
    failAt_ = 0;
}

unsigned long FailingMallocSpy::Counted() const {
    std::lock_guard<std::mutex> guard(lock_);
    return counted_;
}

bool FailingMallocSpy::Fired() const {
    std::lock_guard<std::mutex> guard(lock_);
    return fired_;
}

std::size_t FailingMallocSpy::LiveBlocks() const {
    std::lock_guard<std::mutex> guard(lock_);
    return live_.size();
}

bool FailingMallocSpy::OnArmedThread() const {
    return armedThread_ != 0 && armedThread_ == GetCurrentThreadId();
}

HRESULT STDMETHODCALLTYPE FailingMallocSpy::QueryInterface(REFIID iid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMallocSpy)) {
        *ppv = static_cast<IMallocSpy*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

SIZE_T STDMETHODCALLTYPE FailingMallocSpy::PreAlloc(SIZE_T cbRequest) {
    std::lock_guard<std::mutex> guard(lock_);
    t_keepNextBlock = false;
    // A request of no bytes cannot be refused from here.
    if (!OnArmedThread() || cbRequest == 0) return cbRequest;
    if (++counted_ == failAt_) {
        fired_ = true;
        return 0;  // Alloc returns null, PostAlloc is not called
    }
    t_keepNextBlock = true;
    return cbRequest;
}

void* STDMETHODCALLTYPE FailingMallocSpy::PostAlloc(void* pActual) {
    std::lock_guard<std::mutex> guard(lock_);
    if (t_keepNextBlock && pActual) live_.insert(pActual);
    t_keepNextBlock = false;
    return pActual;
}

void* STDMETHODCALLTYPE FailingMallocSpy::PreFree(void* pRequest, BOOL) {
    std::lock_guard<std::mutex> guard(lock_);
    live_.erase(pRequest);
    return pRequest;
}

// A reallocation is passed through, neither counted nor failed (asking
// Realloc for no bytes frees the block, so it cannot be refused from here);
// a kept block stays kept under its new address.
SIZE_T STDMETHODCALLTYPE FailingMallocSpy::PreRealloc(void* pRequest, SIZE_T cbRequest,
                                                      void** ppNewRequest, BOOL) {
    std::lock_guard<std::mutex> guard(lock_);
    *ppNewRequest = pRequest;
    t_keepNextBlock = live_.erase(pRequest) > 0 && cbRequest != 0;
    return cbRequest;
}

void* STDMETHODCALLTYPE FailingMallocSpy::PostRealloc(void* pActual, BOOL) {
    std::lock_guard<std::mutex> guard(lock_);
    if (t_keepNextBlock && pActual) live_.insert(pActual);
    t_keepNextBlock = false;
    return pActual;
}

}  // namespace orvrel
