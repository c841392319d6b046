// The enumerator's data and its seven IEnumEvents-style methods, for any
// element type with a copy policy. The object around it (reference count,
// interface table, IOrvEnumInternal) is OrvEnum, in enum/OrvEnum.h, which
// also defines Clone because a clone is a whole new object.
//
// No method takes a lock: one enumerator serves one thread at a time, and
// the records themselves never change after Init, so readers of the array in
// place need none either.
#pragma once

#include "enum/OrvBatchMemory.h"
#include "enum/OrvElementArray.h"
#include "enum/OrvRecordStore.h"
#include "OrvHolders.h"
#include "platform/OrvPlatform.h"

#include <cstddef>

template <class Base, const IID* piid, class T, class CopyPolicy, class ComparePolicy,
          class FilterPolicy>
class OrvEnumImpl : public Base {
public:
    // The flags word of Init's mode.
    static constexpr ULONG kCopied = 1;  // the records were copied by Init
    static constexpr ULONG kOwned = 2;   // destruction destroys the records and frees the array
    static constexpr ULONG kCopyAndOwn = kCopied | kOwned;

    OrvEnumImpl() = default;
    OrvEnumImpl(const OrvEnumImpl&) = delete;
    OrvEnumImpl& operator=(const OrvEnumImpl&) = delete;
    ~OrvEnumImpl() { ReleaseRecords(); }

    // Gives the enumerator the records first..end. Mode kCopyAndOwn copies
    // them into an array of its own; any other mode adopts the caller's range
    // as it is, and owns it when the mode holds kOwned (the array must then
    // come from OrvAllocateElementArray, or from OrvBatchMemory::Take when
    // AdoptBatch names its memory next). keeper, if given, is kept alive for
    // as long as this enumerator lives.
    HRESULT Init(T* first, T* end, IUnknown* keeper, ULONG mode) {
        if ((first == nullptr) != (end == nullptr) || end < first) return E_INVALIDARG;
        T* newFirst = first;
        T* newEnd = end;
        // A null range (the clone of an enumerator that never got records)
        // has nothing to copy and leaves this one without records too.
        if (mode == kCopyAndOwn && first) {
            const HRESULT hr = CopyRange(first, end, &newFirst, &newEnd);
            if (FAILED(hr)) {
                ReleaseRecords();
                return hr;
            }
        }
        // Init is meant to run once, but a second call must not leak what
        // the first one left, nor free a block it is given again.
        if (newFirst != first_) ReleaseRecords();
        first_ = newFirst;
        end_ = newEnd;
        if (keeper_.get() != keeper) keeper_ = OrvComPtr<IUnknown>(keeper);
        position_ = first_;
        flags_ = mode;
        return S_OK;
    }

    // Takes the block that holds what the owned records point to (their
    // arguments and strings), after an Init that handed over those records:
    // they are then freed with the block, not one by one. The records'
    // array, recordsCapacity bytes from OrvBatchMemory::Take of memory, goes
    // back there with the store when the records are let go.
    void AdoptBatch(OrvRecordStore&& store, OrvBatchMemory* memory, std::size_t recordsCapacity) {
        store_ = static_cast<OrvRecordStore&&>(store);
        recordsMemory_ = OrvComPtr<OrvBatchMemory>(memory);
        recordsCapacity_ = recordsCapacity;
    }

    HRESULT STDMETHODCALLTYPE RemNext(ULONG cElems, T* prgElems, ULONG* pcFetched) override {
        if (!prgElems || (cElems != 1 && !pcFetched)) return E_POINTER;
        if (!first_ || !end_ || !position_) return E_FAIL;

        const std::size_t left = static_cast<std::size_t>(end_ - position_);
        const ULONG wanted = cElems < left ? cElems : static_cast<ULONG>(left);
        for (ULONG i = 0; i < wanted; ++i) {
            CopyPolicy::init(&prgElems[i]);
            const HRESULT hr = CopyPolicy::copy(&prgElems[i], position_ + i);
            if (FAILED(hr)) {
                // Nothing of this call is delivered, so nothing of it is
                // consumed either: the next call starts at the same record.
                for (ULONG j = 0; j <= i; ++j) {
                    CopyPolicy::destroy(&prgElems[j]);
                    CopyPolicy::init(&prgElems[j]);
                }
                if (pcFetched) *pcFetched = 0;
                return hr;
            }
        }
        position_ += wanted;
        if (pcFetched) *pcFetched = wanted;
        return wanted == cElems ? S_OK : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE Skip(ULONG cElems) override {
        const std::size_t left = static_cast<std::size_t>(end_ - position_);
        if (cElems > left) {
            position_ = end_;
            return S_FALSE;
        }
        position_ += cElems;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Reset() override {
        position_ = first_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Clone(Base** ppenum) override;

    // Records keep the order they were delivered in, whatever the mode.
    HRESULT STDMETHODCALLTYPE Sort(int /*mode*/) override { return S_OK; }

    // The request is remembered but nothing consults it: every operation
    // sees every record.
    HRESULT STDMETHODCALLTYPE Filter(int mode) override {
        filterMode_ = mode;
        filterOn_ = TRUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UnFilter() override {
        filterOn_ = FALSE;
        return S_OK;
    }

protected:
    std::size_t Count() const { return static_cast<std::size_t>(end_ - first_); }
    T* First() const { return first_; }

private:
    // A deep copy of first..end in a new array; on failure nothing of it is
    // left.
    static HRESULT CopyRange(const T* first, const T* end, T** copyFirst, T** copyEnd) {
        const std::size_t n = static_cast<std::size_t>(end - first);
        T* copy = OrvAllocateElementArray<T>(n);
        if (!copy) return E_OUTOFMEMORY;
        for (std::size_t i = 0; i < n; ++i) {
            CopyPolicy::init(&copy[i]);
            const HRESULT hr = CopyPolicy::copy(&copy[i], &first[i]);
            if (FAILED(hr)) {
                // The failed record holds nothing, but destroying it too
                // keeps that a property of the policy, not of this loop.
                for (std::size_t j = 0; j <= i; ++j) CopyPolicy::destroy(&copy[j]);
                OrvFreeElementArray(copy);
                return hr;
            }
        }
        *copyFirst = copy;
        *copyEnd = copy + n;
        return S_OK;
    }

    void ReleaseRecords() {
        if ((flags_ & kOwned) && first_) {
            if (!store_.Holding()) {
                for (T* p = first_; p != end_; ++p) CopyPolicy::destroy(p);
            }
            if (recordsCapacity_ != 0) {
                OrvBatchMemory::Give(recordsMemory_.get(), OrvBatchMemory::Block::Records, first_,
                                     recordsCapacity_);
            } else {
                OrvFreeElementArray(first_);
            }
        }
        recordsMemory_.reset();
        recordsCapacity_ = 0;
        store_.Free();
        first_ = nullptr;
        end_ = nullptr;
        position_ = nullptr;
        flags_ = 0;
    }

    OrvComPtr<IUnknown> keeper_;
    OrvRecordStore store_;
    // Where an unpacked batch's array goes back to; a capacity of 0: the
    // array is the enumerator's own (OrvAllocateElementArray).
    OrvComPtr<OrvBatchMemory> recordsMemory_;
    std::size_t recordsCapacity_ = 0;
    T* first_ = nullptr;
    T* end_ = nullptr;
    T* position_ = nullptr;
    ULONG flags_ = 0;
    LONG filterMode_ = 0;
    BOOL filterOn_ = FALSE;
};
