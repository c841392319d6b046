/*
 * Takes resource URLs apart and builds them. Both parsers make the same first check and give the
 * same error text; ParseUrl then insists on the logs word and at most one log name, while
 * ParseControllerOf stops after the controller. Results are written only once the URL has passed.
 */
#include "simulator/OrvSimUrl.h"

#include "simulator/OrvSimText.h"

namespace orvsim {

namespace {

constexpr std::wstring_view kLogsWord = L"EVENTLOGS";

bool HasControlCharacter(std::wstring_view text) {
    for (wchar_t c : text) {
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

HRESULT BadUrl(std::wstring_view url, std::wstring* why) {
    if (why) {
        *why = L"OrvControllerSim: bad URL " + Quoted(url) +
               L"; expected /<controller>/EVENTLOGS/<log> or /<controller>/EVENTLOGS";
    }
    return E_INVALIDARG;
}

}  // namespace

HRESULT ParseUrl(std::wstring_view url, ParsedUrl* parsed, std::wstring* why) {
    if (url.empty() || url.size() > kMaxUrlChars || url[0] != L'/' || HasControlCharacter(url)) {
        return BadUrl(url, why);
    }
    // The search starts behind the leading slash, so "//EVENTLOGS/1" gives 1 here and an empty
    // controller name.
    const std::size_t controllerEnd = url.find(L'/', 1);
    if (controllerEnd == std::wstring_view::npos) return BadUrl(url, why);
    std::wstring_view rest = url.substr(controllerEnd + 1);
    // substr stops at the end of the text, so a shorter rest merely compares unequal. For
    // "/c1/EVENTLOGS/1" the rest is "EVENTLOGS/1", then "/1"; for "/c1/EVENTLOGSX" it becomes "X",
    // which the slash check refuses.
    if (rest.substr(0, kLogsWord.size()) != kLogsWord) return BadUrl(url, why);
    rest.remove_prefix(kLogsWord.size());
    std::wstring_view log;
    if (!rest.empty()) {
        if (rest[0] != L'/') return BadUrl(url, why);
        log = rest.substr(1);
        if (log.empty() || log.find(L'/') != std::wstring_view::npos) return BadUrl(url, why);
    }
    parsed->controller.assign(url.substr(1, controllerEnd - 1));
    parsed->log.assign(log);
    return S_OK;
}

HRESULT ParseControllerOf(std::wstring_view url, std::wstring* controller, std::wstring* why) {
    if (url.empty() || url.size() > kMaxUrlChars || url[0] != L'/' || HasControlCharacter(url)) {
        return BadUrl(url, why);
    }
    // "/c1", "/c1/" and "/c1/x/y" all give "c1".
    const std::size_t end = url.find(L'/', 1);
    controller->assign(url.substr(1, end == std::wstring_view::npos ? std::wstring_view::npos
                                                                     : end - 1));
    return S_OK;
}

std::wstring LogsRootUrl(std::wstring_view controller) {
    std::wstring url = L"/";
    url += controller;
    url += L"/EVENTLOGS";
    return url;
}

std::wstring LogUrl(std::wstring_view controller, std::wstring_view log) {
    std::wstring url = LogsRootUrl(controller);
    url += L'/';
    url += log;
    return url;
}

}  // namespace orvsim
