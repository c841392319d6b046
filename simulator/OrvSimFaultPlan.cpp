/*
 * Parses the text of a fault plan into Fault records, strictly: the first thing it does not
 * understand fails the whole plan. ParseFaultPlan cuts the plan at each semicolon and hands the
 * pieces to ParseFault, which reads the fields from left to right by shortening its view of the
 * text, then checks which of them may go together. ParseFault reports a bare cause, and
 * ParseFaultPlan adds which fault it was.
 */
#include "simulator/OrvSimFaultPlan.h"

#include "simulator/OrvSimText.h"

namespace orvsim {

namespace {

constexpr ULONG kMaxSlowMs = 600000;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring_view Trimmed(std::wstring_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool ReadHresult(std::wstring_view text, HRESULT* hr) {
    // Two characters of prefix and one to eight digits: with no more than eight, value cannot
    // overflow 32 bits below. 0x80004005 becomes a negative HRESULT, 0x1 a positive one.
    if (text.size() < 3 || text.size() > 10 || text[0] != L'0' || (text[1] != L'x' && text[1] != L'X')) {
        return false;
    }
    ULONG value = 0;
    for (wchar_t c : text.substr(2)) {
        ULONG digit;
        if (c >= L'0' && c <= L'9') {
            digit = ULONG(c - L'0');
        } else if (c >= L'a' && c <= L'f') {
            digit = ULONG(c - L'a' + 10);
        } else if (c >= L'A' && c <= L'F') {
            digit = ULONG(c - L'A' + 10);
        } else {
            return false;
        }
        value = value * 16 + digit;
    }
    *hr = static_cast<HRESULT>(value);
    return true;
}

// A slow answer shares its kind value with reply; the flag tells them apart while parsing, and
// slowMs does afterwards.
struct Kind {
    const wchar_t* name;
    OrvSimFaultKind kind;
    bool slow;
};
const Kind kKinds[] = {
    {L"fail", OrvSimFault_MethodFails, false},
    {L"reply", OrvSimFault_ReplyFails, false},
    {L"slow", OrvSimFault_ReplyFails, true},
    {L"malformed", OrvSimFault_MalformedReply, false},
};

// One fault of the plan; *why says what is wrong, without the context.
bool ParseFault(std::wstring_view text, Fault* fault, std::wstring* why) {
    const Kind* kind = nullptr;
    bool haveItem = false, haveHr = false, haveMs = false, haveAfter = false, haveTimes = false;
    // A plan without times hits once, whereas Fault itself starts with 0, which means until
    // cleared. No field names a controller, so anyController stays true.
    fault->remaining = 1;
    fault->hr = E_FAIL;
    while (!text.empty()) {
        const std::size_t equals = text.find(L'=');
        const std::wstring_view name = Trimmed(text.substr(0, equals));
        if (equals == std::wstring_view::npos) {
            *why = L"the field " + Quoted(name) + L" has no \"=\"";
            return false;
        }
        text.remove_prefix(equals + 1);
        // Taken before the search for a comma, so commas belong to the text, and it is kept
        // untrimmed. A semicolon cannot be in it, since the plan was cut there already.
        if (name == L"text") {  // runs to the end of the fault
            fault->hasText = true;
            fault->text.assign(text);
            break;
        }
        const std::size_t comma = text.find(L',');
        const std::wstring_view value = Trimmed(text.substr(0, comma));
        // After the last field the view becomes empty, which ends the loop; a comma at the very
        // end is accepted the same way.
        text.remove_prefix(comma == std::wstring_view::npos ? text.size() : comma + 1);

        bool* seen = name == L"item"    ? &haveItem
                     : name == L"hr"    ? &haveHr
                     : name == L"ms"    ? &haveMs
                     : name == L"after" ? &haveAfter
                     : name == L"times" ? &haveTimes
                                        : nullptr;
        // The pointer kind itself records whether the field was seen; kindSeen only lends that to
        // the shared check below, and setting it true there has no lasting effect.
        bool kindSeen = kind != nullptr;
        if (name == L"kind") seen = &kindSeen;
        if (!seen) {
            *why = L"unknown field " + Quoted(name) +
                   L"; the fields are item, kind, hr, ms, after, times and text";
            return false;
        }
        if (*seen) {
            *why = Quoted(name) + L" appears twice";
            return false;
        }
        *seen = true;
        ULONGLONG number = 0;
        if (name == L"item") {
            fault->item.assign(value);
            if (!IsFaultItem(value)) {
                *why = L"no fault can be injected for " + Quoted(value) + L"; the items are " +
                       kFaultItemList;
                return false;
            }
        } else if (name == L"kind") {
            for (const Kind& known : kKinds) {
                if (value == known.name) kind = &known;
            }
            if (!kind) {
                *why = L"unknown kind " + Quoted(value) +
                       L"; the kinds are fail, reply, slow and malformed";
                return false;
            }
        } else if (name == L"hr") {
            if (!ReadHresult(value, &fault->hr)) {
                *why = L"\"hr\" needs an HRESULT in hexadecimal such as 0x80004005, not " +
                       Quoted(value);
                return false;
            }
        } else if (name == L"ms") {
            // Zero is refused because a slowMs of 0 stands for a fault that is not a slow answer.
            if (!ReadUnsigned(value, kMaxSlowMs, &number) || number == 0) {
                *why = L"\"ms\" needs a delay from 1 to 600000 milliseconds, not " + Quoted(value);
                return false;
            }
            fault->slowMs = static_cast<ULONG>(number);
        } else {
            // Only after and times are left here. Zero is valid for both: no request passes first,
            // or the fault lasts until cleared.
            if (!ReadUnsigned(value, 0xFFFFFFFFull, &number)) {
                *why = Quoted(name) + L" needs a count from 0 to 4294967295, not " + Quoted(value);
                return false;
            }
            (name == L"after" ? fault->waiting : fault->remaining) = static_cast<ULONG>(number);
        }
    }
    // Checked after the loop because the fields may come in any order, apart from text.
    if (!haveItem || !kind) {
        *why = haveItem ? L"\"kind\" is missing" : L"\"item\" is missing";
        return false;
    }
    fault->kind = kind->kind;
    if (kind->slow) {
        if (!haveMs) {
            *why = L"a slow answer needs \"ms\"";
            return false;
        }
        if (haveHr || fault->hasText) {
            *why = L"a slow answer takes no \"hr\" and no \"text\"";
            return false;
        }
        if (!IsRequestItem(fault->item)) {
            *why = L"only an answer to NoOfEvents, BufSize, ClearLog or Log can be slow";
            return false;
        }
        fault->hr = S_OK;
        return true;
    }
    if (haveMs) {
        *why = L"\"ms\" is for a slow answer only";
        return false;
    }
    if (fault->kind == OrvSimFault_MalformedReply) {
        if (haveHr) {
            *why = L"a malformed reply takes no \"hr\"; it always succeeds";
            return false;
        }
        // Replaces the E_FAIL set at the start, which no field has overwritten here.
        fault->hr = S_OK;
    } else if (fault->kind == OrvSimFault_MethodFails && SUCCEEDED(fault->hr)) {
        *why = L"a failing method needs a negative HRESULT";
        return false;
    }
    return true;
}

}  // namespace

HRESULT ParseFaultPlan(std::wstring_view plan, std::vector<Fault>* faults, std::wstring* why) {
    // Filled aside and moved out at the end, so *faults is untouched when a later fault is bad.
    std::vector<Fault> parsed;
    std::size_t number = 0;
    while (!plan.empty()) {
        const std::size_t end = plan.find(L';');
        const std::wstring_view text = plan.substr(0, end);
        plan.remove_prefix(end == std::wstring_view::npos ? plan.size() : end + 1);
        // Counts empty pieces too: in "a;;b" a bad b is reported as fault 3.
        ++number;
        if (Trimmed(text).empty()) continue;  // "a;;b" and a closing ";"
        Fault fault;
        std::wstring cause;
        if (!ParseFault(text, &fault, &cause)) {
            *why = L"OrvControllerSim: ORVSIM_FAULTS, fault " + Decimal(ULONG(number)) + L" " +
                   Quoted(Trimmed(text)) + L": " + cause;
            return E_INVALIDARG;
        }
        parsed.push_back(std::move(fault));
    }
    *faults = std::move(parsed);
    return S_OK;
}

}  // namespace orvsim
