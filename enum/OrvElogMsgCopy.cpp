#include "enum/OrvElogMsgCopy.h"

#include "enum/OrvElogArgumentKind.h"
#include "enum/OrvElogRecords.h"

#include <cstddef>
#include <cstring>
#include <cwchar>

static_assert(sizeof(float) == sizeof(LONG), "argFloat and argLong share 32 bits");

namespace {

// What SysAllocString(source) makes, from the length the string already
// has: its text up to the first NUL, which a BSTR may hold anywhere.
BSTR CopyUpToNul(BSTR source) {
    if (!source) return nullptr;
    const UINT length = SysStringLen(source);
    const OLECHAR* nul = std::wmemchr(source, 0, length);
    return SysAllocStringLen(source, nul ? static_cast<UINT>(nul - source) : length);
}

}  // namespace

void _OrvCopyOrvElogMsg::init(OrvElogMsg* p) {
    p->noArgs = 0;
    p->arguments = nullptr;
}

HRESULT _OrvCopyOrvElogMsg::copy(OrvElogMsg* to, const OrvElogMsg* from) {
    // A record that claims arguments but carries no block has nothing to
    // copy; reading through its null block would crash the client.
    const ULONG noArgs = from->arguments ? from->noArgs : 0;
    // noArgs * 8 wraps on 32 bits long before the allocator could refuse it.
    if (static_cast<std::size_t>(noArgs) > static_cast<std::size_t>(-1) / sizeof(OrvElogArgument)) {
        init(to);
        return E_OUTOFMEMORY;
    }
    const std::size_t bytes = static_cast<std::size_t>(noArgs) * sizeof(OrvElogArgument);
    auto* arguments = static_cast<OrvElogArgument*>(CoTaskMemAlloc(bytes));
    if (!arguments && noArgs > 0) {
        init(to);
        return E_OUTOFMEMORY;
    }
    // Every scalar field as it is: sequence number, time, type, domain and
    // number.
    *to = *from;
    to->arguments = arguments;

    // Each entry is written whole, from one that starts as zeros: the value
    // of an unknown kind stays zero on every width of the union, and no
    // call clears the block first. Only the entries made so far count, so
    // destroying a half-made copy frees exactly what it made.
    for (ULONG i = 0; i < noArgs; ++i) {
        const OrvElogArgument& source = from->arguments[i];
        OrvElogArgument target = {};
        const LONG kind = OrvArgumentKind(source);
        OrvSetArgumentKind(target, kind);
        switch (kind) {
            case ElogFloat:
            case ElogLong:
                // The 32 bits as they are: a float moved through the x87
                // unit would come out with a signalling NaN quietened.
                std::memcpy(&target.theArg, &source.theArg, sizeof(LONG));
                break;
            case ElogStr:
                // A null source stays null. A string lost to a failed
                // allocation would reach the client as an empty text that
                // it cannot tell from a real one, so the copy fails instead.
                target.theArg.argStr = CopyUpToNul(source.theArg.argStr);
                if (!target.theArg.argStr && source.theArg.argStr) {
                    to->noArgs = i;
                    destroy(to);
                    init(to);
                    return E_OUTOFMEMORY;
                }
                break;
            default:
                break;
        }
        arguments[i] = target;
    }
    to->noArgs = noArgs;
    return S_OK;
}

void _OrvCopyOrvElogMsg::destroy(OrvElogMsg* p) { OrvDestroyRecord(*p); }
