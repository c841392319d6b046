/*
 * Checks the texts of a request or a subscription and turns them into a Request or a controller
 * name. ParseRequest settles the kind from verb and item, then reads the URL, then the arguments,
 * so the first of these to fail decides the error text. Both entry points work on locals and write
 * the caller's result only at the end, so a refusal leaves it untouched.
 */
#include "simulator/OrvSimRequest.h"

#include "simulator/OrvSimText.h"
#include "simulator/OrvSimUrl.h"

#include <vector>

namespace orvsim {

namespace {

// Returns the error code so that a caller can refuse in one statement; why may be null when no
// text is wanted.
HRESULT Refuse(std::wstring* why, std::wstring text) {
    if (why) *why = L"OrvControllerSim: " + std::move(text);
    return E_INVALIDARG;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

bool IsBlankText(std::wstring_view text) {
    for (wchar_t c : text) {
        if (!IsBlank(c)) return false;
    }
    return true;
}

// The words are views into text, which must outlive them. Runs of blanks count as one separator
// and blanks at either end give no empty word.
std::vector<std::wstring_view> Words(std::wstring_view text) {
    std::vector<std::wstring_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsBlank(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Reads key and value pairs in any order, each key exactly once, as in "-Mode LIFO -GTSeqNo 0
// -MaxNoMess -1". It writes into request as it goes, so after a failure request may be half
// filled; ParseRequest passes its own local for that reason.
HRESULT ParseLogArguments(std::wstring_view args, Request* request, std::wstring* why) {
    const std::wstring context = L"Log arguments " + Quoted(args) + L": ";
    const std::vector<std::wstring_view> words = Words(args);
    bool haveMark = false, haveCount = false, haveMode = false;
    // Even positions are keys and the word after each is its value, whatever it looks like: in
    // "-GTSeqNo -Mode FIFO" the word -Mode is taken as the sequence number.
    for (std::size_t i = 0; i < words.size(); i += 2) {
        const std::wstring_view key = words[i];
        // The pointer does two jobs: it finds a repeated key, and it selects the branch that reads
        // the value.
        bool* seen = key == L"-GTSeqNo"     ? &haveMark
                     : key == L"-MaxNoMess" ? &haveCount
                     : key == L"-Mode"      ? &haveMode
                                            : nullptr;
        if (!seen) return Refuse(why, context + L"unknown key " + Quoted(key));
        if (*seen) return Refuse(why, context + Quoted(key) + L" appears twice");
        *seen = true;
        if (i + 1 >= words.size()) return Refuse(why, context + Quoted(key) + L" has no value");
        const std::wstring_view value = words[i + 1];
        ULONGLONG number = 0;
        if (seen == &haveMark) {
            if (!ReadUnsigned(value, 0xFFFFFFFFull, &number)) {
                return Refuse(why, context + L"\"-GTSeqNo\" needs a sequence number from 0 to "
                                             L"4294967295, not " + Quoted(value));
            }
            request->mark = static_cast<ULONG>(number);
        } else if (seen == &haveCount) {
            // Matched as text, because the other branch reads unsigned numbers only. The limit
            // there is the largest LONG, so the cast keeps the value.
            if (value == L"-1") {
                request->maxCount = -1;
            } else if (ReadUnsigned(value, 2147483647ull, &number)) {
                request->maxCount = static_cast<LONG>(number);
            } else {
                return Refuse(why, context + L"\"-MaxNoMess\" needs -1 (RetrieveOptimal) or a "
                                             L"count from 0 to 2147483647, not " + Quoted(value));
            }
        } else {
            if (value == L"FIFO") {
                request->mode = EventLogRetrievalMode_FIFO;
            } else if (value == L"LIFO") {
                request->mode = EventLogRetrievalMode_LIFO;
            } else {
                return Refuse(why, context + L"\"-Mode\" needs FIFO or LIFO, not " +
                                       Quoted(value));
            }
        }
    }
    // No key has a default here, and a missing one is known only after all words are read; the
    // first missing in this order is reported.
    if (!haveMark) return Refuse(why, context + L"\"-GTSeqNo\" is missing");
    if (!haveCount) return Refuse(why, context + L"\"-MaxNoMess\" is missing");
    if (!haveMode) return Refuse(why, context + L"\"-Mode\" is missing");
    return S_OK;
}

}  // namespace

HRESULT ParseRequest(std::wstring_view verb, std::wstring_view url, std::wstring_view item,
                     std::wstring_view args, Request* request, std::wstring* why) {
    Request parsed;
    if (verb == L"GET") {
        if (item == L"NoOfEvents") {
            parsed.kind = RequestKind::NumberOfEvents;
        } else if (item == L"BufSize") {
            parsed.kind = RequestKind::BufferSize;
        } else if (item == L"Log") {
            parsed.kind = RequestKind::ReadLog;
        } else {
            return Refuse(why, L"unknown item " + Quoted(item) +
                                   L" for GET; GET asks for NoOfEvents, BufSize or Log");
        }
    } else if (verb == L"SET") {
        if (item != L"ClearLog") {
            return Refuse(why, L"unknown item " + Quoted(item) + L" for SET; SET knows ClearLog");
        }
        parsed.kind = RequestKind::ClearLog;
    } else {
        return Refuse(why, L"unknown verb " + Quoted(verb) + L"; the verbs are GET and SET");
    }
    // Kept for the error texts below as well as for the caller.
    parsed.item.assign(item);

    ParsedUrl target;
    const HRESULT hr = ParseUrl(url, &target, why);
    if (FAILED(hr)) return hr;
    // The logs root names no single log, so only a clear makes sense on it and becomes
    // ClearAllLogs; a GET for BufSize there is refused.
    if (target.IsLogsRoot()) {
        if (parsed.kind != RequestKind::ClearLog) {
            return Refuse(why, parsed.item + L" needs the URL of one log, not the logs root " +
                                   Quoted(url));
        }
        parsed.kind = RequestKind::ClearAllLogs;
    }
    parsed.controller = std::move(target.controller);
    parsed.log = std::move(target.log);

    // Arguments belong to ReadLog alone; the other kinds accept an empty or blank text and refuse
    // anything else.
    if (parsed.kind == RequestKind::ReadLog) {
        const HRESULT argsHr = ParseLogArguments(args, &parsed, why);
        if (FAILED(argsHr)) return argsHr;
    } else if (!IsBlankText(args)) {
        return Refuse(why, parsed.item + L" takes no arguments, not " + Quoted(args));
    }
    *request = std::move(parsed);
    return S_OK;
}

// Checks item, URL and arguments in that order and yields just the controller, as a subscription
// covers all its logs.
HRESULT ParseSubscription(std::wstring_view url, std::wstring_view item, std::wstring_view args,
                          std::wstring* controller, std::wstring* why) {
    if (item != L"ChangeCount") {
        return Refuse(why, L"unknown subscription item " + Quoted(item) +
                               L"; subscriptions are made for ChangeCount");
    }
    ParsedUrl target;
    const HRESULT hr = ParseUrl(url, &target, why);
    if (FAILED(hr)) return hr;
    // The reverse of the rule for GET: here the URL of a single log is refused.
    if (!target.IsLogsRoot()) {
        return Refuse(why, L"a ChangeCount subscription is made on the logs root "
                           L"/<controller>/EVENTLOGS, not on " + Quoted(url));
    }
    if (!IsBlankText(args)) {
        return Refuse(why, L"ChangeCount takes no arguments, not " + Quoted(args));
    }
    *controller = std::move(target.controller);
    return S_OK;
}

}  // namespace orvsim
