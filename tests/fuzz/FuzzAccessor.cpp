#include "tests/fuzz/FuzzAccessor.h"

#include "tests/fuzz/FuzzCheck.h"

namespace orvfuzz {

void JoinApartment() {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ORV_FUZZ_CHECK(SUCCEEDED(hr), L"CoInitializeEx");
}

FuzzAccessor NewAccessor() {
    FuzzAccessor accessor;
    ORV_FUZZ_CHECK(SUCCEEDED(CComObject<COrvEventLog>::CreateInstance(&accessor.object)),
                   L"no accessor");
    ORV_FUZZ_CHECK(SUCCEEDED(accessor.object->QueryInterface(IID_IOrvEventLog,
                                                             accessor.eventLog.put_void())),
                   L"no IOrvEventLog");
    return accessor;
}

}  // namespace orvfuzz
