// The resource URLs the simulator answers: "/<controller>/EVENTLOGS/<log>"
// for one log and "/<controller>/EVENTLOGS", the logs root, for every log of
// a controller. Names are case-sensitive; the controller name may be empty,
// a log name may not.
#pragma once

#include "platform/OrvPlatform.h"

#include <string>
#include <string_view>

namespace orvsim {

constexpr std::size_t kMaxUrlChars = 1024;

struct ParsedUrl {
    std::wstring controller;
    std::wstring log;  // empty for the logs root
    bool IsLogsRoot() const { return log.empty(); }
};

// S_OK, or E_INVALIDARG with the reason in *why.
HRESULT ParseUrl(std::wstring_view url, ParsedUrl* parsed, std::wstring* why);

// The controller that any URL of it names: "/<controller>" alone, or
// followed by "/" and anything. S_OK, or E_INVALIDARG with the reason.
HRESULT ParseControllerOf(std::wstring_view url, std::wstring* controller, std::wstring* why);

std::wstring LogUrl(std::wstring_view controller, std::wstring_view log);
std::wstring LogsRootUrl(std::wstring_view controller);

}  // namespace orvsim
