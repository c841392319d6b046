// The early return along every HRESULT path: a failure goes back to the
// caller unchanged.
#pragma once

#include "platform/OrvPlatform.h"

#define ORV_RETURN_IF_FAILED(expr)              \
    do {                                        \
        const HRESULT orv_hr_ = (expr);         \
        if (FAILED(orv_hr_)) return orv_hr_;    \
    } while (0)
