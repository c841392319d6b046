// Why the controller connection component would not connect. The accessor
// reports only that it could not connect and drops the component's own
// words, so orvlog asks the component itself, the same way, for them.
#pragma once

#include "platform/OrvPlatform.h"

#include <string>

namespace orvlog {

// The component's reason for refusing url, in the class context the
// accessor ran in; empty when it gives none or connects this time.
std::wstring ConnectionComponentReason(const std::wstring& url, DWORD context);

}  // namespace orvlog
