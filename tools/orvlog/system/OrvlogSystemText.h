// The platform's own words for an HRESULT or a system error code, for
// failures that came without a text of their own.
#pragma once

#include "platform/OrvPlatform.h"

#include <string>

namespace orvlog {

// "Unspecified error" for E_FAIL; without trailing period or line end.
// Empty when the platform has no text for it.
std::string SystemMessage(DWORD code);

}  // namespace orvlog
