// The attributes that a type library or one of its type descriptions hands
// out (ITypeLib::GetLibAttr, ITypeInfo::GetTypeAttr), given back to the same
// object when the holder goes.
#pragma once

#include "platform/OrvPlatform.h"

#ifdef _WIN32
inline void OrvReleaseTypeLibAttributes(ITypeLib* owner, TLIBATTR* attributes) {
    owner->ReleaseTLibAttr(attributes);
}
inline void OrvReleaseTypeLibAttributes(ITypeInfo* owner, TYPEATTR* attributes) {
    owner->ReleaseTypeAttr(attributes);
}

template <class Owner, class Attributes>
class OrvTypeLibAttributes {
public:
    explicit OrvTypeLibAttributes(Owner* owner) : owner_(owner) {}
    OrvTypeLibAttributes(const OrvTypeLibAttributes&) = delete;
    OrvTypeLibAttributes& operator=(const OrvTypeLibAttributes&) = delete;
    ~OrvTypeLibAttributes() {
        if (attributes_) OrvReleaseTypeLibAttributes(owner_, attributes_);
    }
    Attributes** put() { return &attributes_; }
    const Attributes* operator->() const { return attributes_; }

private:
    Owner* owner_;
    Attributes* attributes_ = nullptr;
};

using OrvLibAttr = OrvTypeLibAttributes<ITypeLib, TLIBATTR>;
using OrvTypeAttr = OrvTypeLibAttributes<ITypeInfo, TYPEATTR>;
#endif
