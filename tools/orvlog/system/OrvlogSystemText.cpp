/*
 * Turns a system error code or HRESULT into words, on Windows through the system's message table
 * and elsewhere through a short fixed list. Both ways give an empty string for a code without a
 * text, so the caller has to bring its own wording for that case.
 */
#include "tools/orvlog/system/OrvlogSystemText.h"

#include "tools/orvlog/system/OrvlogText.h"

namespace orvlog {

#ifdef _WIN32

std::string SystemMessage(DWORD code) {
    wchar_t text[512] = {};
    // No arguments are passed, so inserts such as %1 have to stay as they are. On failure the
    // length is 0 and the message comes out empty.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, text, 512, nullptr);
    std::string message = Utf8(text, length);
    // System messages end in a period and a line end; both go, so that the text fits inside a
    // longer message.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

#else

// The native build has no message table; these are the codes that the
// component, the connection component and orvlog itself produce.
std::string SystemMessage(DWORD code) {
    static const struct {
        DWORD code;
        const char* text;
    } kTexts[] = {
        {0x80004005u, "Unspecified error"},
        {0x80070057u, "The parameter is incorrect"},
        {0x8007000Eu, "Not enough memory resources are available to complete this operation"},
        {0x80004003u, "Invalid pointer"},
        {0x80004001u, "Not implemented"},
        {0x80004004u, "Operation aborted"},
        {0x8000FFFFu, "Catastrophic failure"},
        {0x80004002u, "No such interface supported"},
        {0x80040154u, "Class not registered"},
        {0x800705B4u, "This operation returned because the timeout period expired"},
    };
    for (const auto& entry : kTexts) {
        if (entry.code == code) return entry.text;
    }
    return {};
}

#endif

}  // namespace orvlog
