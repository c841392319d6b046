// Owning holders for the platform's resources, so that no request path frees
// a BSTR, VARIANT, task-memory block or interface reference by hand. C++11
// or later; it needs nothing but the Windows SDK headers, and clients may use
// it as the component and its examples do.
#pragma once

// MSVC keeps __cplusplus at 199711L unless told otherwise; _MSVC_LANG says
// which standard it compiles.
#if !defined(__cplusplus) || (__cplusplus < 201103L && !(defined(_MSVC_LANG) && _MSVC_LANG >= 201103L))
#error "OrvHolders.h needs C++11 or later; OrvEventLog.h alone works from C89 and from C++98"
#endif

#include <objbase.h>
#include <oleauto.h>

#include "OrvEventLog.h"

#include <utility>

namespace orv_holders_detail {
// What C++14 calls std::exchange, for C++11.
template <class T>
T Exchange(T& target, T value) {
    T old = target;
    target = value;
    return old;
}
}  // namespace orv_holders_detail

// One BSTR. put() frees the old string before handing out its address, so a
// holder can receive an out-parameter twice without leaking.
class OrvBstr {
public:
    OrvBstr() = default;
    explicit OrvBstr(BSTR owned) : text_(owned) {}
    OrvBstr(const OrvBstr&) = delete;
    OrvBstr& operator=(const OrvBstr&) = delete;
    OrvBstr(OrvBstr&& other) noexcept : text_(other.release()) {}
    OrvBstr& operator=(OrvBstr&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~OrvBstr() { reset(); }

    // A copy of text, or an empty holder when it cannot be allocated (check
    // with operator bool when the source was not null).
    static OrvBstr Copy(const OLECHAR* text) { return OrvBstr(SysAllocString(text)); }
    static OrvBstr Copy(const OLECHAR* text, UINT length) {
        return OrvBstr(SysAllocStringLen(text, length));
    }

    BSTR get() const { return text_; }
    BSTR* put() {
        reset();
        return &text_;
    }
    BSTR release() { return orv_holders_detail::Exchange<BSTR>(text_, nullptr); }
    void reset(BSTR owned = nullptr) {
        BSTR old = orv_holders_detail::Exchange(text_, owned);
        if (old) SysFreeString(old);
    }
    UINT Length() const { return SysStringLen(text_); }
    explicit operator bool() const { return text_ != nullptr; }

private:
    BSTR text_ = nullptr;
};

// One VARIANT, cleared on destruction. put() clears the old value before
// handing out its address, as OrvBstr::put() does.
class OrvVariant {
public:
    OrvVariant() { VariantInit(&value_); }
    OrvVariant(const OrvVariant&) = delete;
    OrvVariant& operator=(const OrvVariant&) = delete;
    OrvVariant(OrvVariant&& other) noexcept : value_(other.release()) {}
    OrvVariant& operator=(OrvVariant&& other) noexcept {
        if (this != &other) {
            VariantClear(&value_);
            value_ = other.release();
        }
        return *this;
    }
    ~OrvVariant() { VariantClear(&value_); }

    // The value, for the caller to clear; the holder is left empty.
    VARIANT release() {
        const VARIANT value = value_;
        VariantInit(&value_);
        return value;
    }

    VARIANT* get() { return &value_; }
    const VARIANT* get() const { return &value_; }
    VARIANT* put() {
        VariantClear(&value_);
        return &value_;
    }
    void Clear() { VariantClear(&value_); }

private:
    VARIANT value_;
};

// One counted interface reference.
template <class T>
class OrvComPtr {
public:
    OrvComPtr() = default;
    OrvComPtr(T* p) : p_(p) {  // takes a reference of its own
        if (p_) p_->AddRef();
    }
    OrvComPtr(const OrvComPtr& other) : OrvComPtr(other.p_) {}
    OrvComPtr(OrvComPtr&& other) noexcept
        : p_(orv_holders_detail::Exchange<T*>(other.p_, nullptr)) {}
    OrvComPtr& operator=(OrvComPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~OrvComPtr() { reset(); }

    // Adopts a reference that the caller already holds.
    static OrvComPtr Attach(T* p) {
        OrvComPtr ptr;
        ptr.p_ = p;
        return ptr;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T** put() {
        reset();
        return &p_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }
    T* detach() { return orv_holders_detail::Exchange<T*>(p_, nullptr); }
    void reset() {
        T* old = orv_holders_detail::Exchange<T*>(p_, nullptr);
        if (old) old->Release();
    }

    template <class U>
    HRESULT As(REFIID iid, OrvComPtr<U>* out) const {
        return p_ ? p_->QueryInterface(iid, out->put_void()) : E_POINTER;
    }

private:
    T* p_ = nullptr;
};

// One block of task memory.
template <class T>
class OrvTaskMem {
public:
    OrvTaskMem() = default;
    explicit OrvTaskMem(T* owned) : p_(owned) {}
    OrvTaskMem(const OrvTaskMem&) = delete;
    OrvTaskMem& operator=(const OrvTaskMem&) = delete;
    OrvTaskMem(OrvTaskMem&& other) noexcept : p_(other.release()) {}
    OrvTaskMem& operator=(OrvTaskMem&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~OrvTaskMem() { reset(); }

    T* get() const { return p_; }
    T* release() { return orv_holders_detail::Exchange<T*>(p_, nullptr); }
    void reset(T* owned = nullptr) {
        T* old = orv_holders_detail::Exchange(p_, owned);
        if (old) CoTaskMemFree(old);
    }

private:
    T* p_ = nullptr;
};

// Frees what one event record owns: each string argument (a BSTR), then the
// argument block (task memory). A record that IEnumEvents::RemNext handed
// out is freed so. The record's fields keep their values.
inline void OrvFreeElogMsgContents(OrvElogMsg& record) {
    if (!record.arguments) return;
    for (ULONG i = 0; i < record.noArgs; ++i) {
        if (record.arguments[i].msgDef == ElogStr) SysFreeString(record.arguments[i].theArg.argStr);
    }
    CoTaskMemFree(record.arguments);
}
