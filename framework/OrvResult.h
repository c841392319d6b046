// The small family of early-return helpers used along every HRESULT path.
#pragma once

#include "platform/OrvPlatform.h"

#define ORV_RETURN_IF_FAILED(expr)              \
    do {                                        \
        const HRESULT orv_hr_ = (expr);         \
        if (FAILED(orv_hr_)) return orv_hr_;    \
    } while (0)

#define ORV_RETURN_HR_IF(hr, condition)         \
    do {                                        \
        if (condition) return (hr);             \
    } while (0)

#define ORV_RETURN_IF_NULL_ALLOC(ptr)           \
    do {                                        \
        if (!(ptr)) return E_OUTOFMEMORY;       \
    } while (0)
