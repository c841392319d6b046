/*
 * Joins the apartment and makes accessors, aborting through ORV_FUZZ_CHECK when either fails.
 */
#include "tests/fuzz/FuzzAccessor.h"

#include "tests/fuzz/FuzzCheck.h"

namespace orvfuzz {

void JoinApartment() {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // SUCCEEDED also accepts S_FALSE, which means the thread had already joined.
    ORV_FUZZ_CHECK(SUCCEEDED(hr), L"CoInitializeEx");
}

FuzzAccessor NewAccessor() {
    FuzzAccessor accessor;
    accessor.object = COrvEventLogProbe::Create(&accessor.eventLog);
    ORV_FUZZ_CHECK(accessor.object != nullptr, L"no accessor");
    return accessor;
}

}  // namespace orvfuzz
