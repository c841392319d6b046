// One JSON object per line ("JSON lines"), so that a reader can start on the
// first event before the last one has been read, and a gap line can sit
// exactly where the events went missing.
#include "tools/orvlog/OrvlogFormat.h"
#include "tools/orvlog/OrvlogText.h"
#include "tools/orvlog/OrvlogTime.h"

#include <cmath>

namespace orvlog {

namespace {

// Escapes the wide text first and converts it to UTF-8 in one go at the end, so characters made of
// two wide units stay together for the conversion. The enclosing quotes are added last and so are
// not escaped themselves.
std::string JsonString(const std::wstring& text) {
    std::wstring escaped;
    escaped.reserve(text.size() + 2);
    for (wchar_t c : text) {
        switch (c) {
            case L'"': escaped += L"\\\""; break;
            case L'\\': escaped += L"\\\\"; break;
            case L'\n': escaped += L"\\n"; break;
            case L'\r': escaped += L"\\r"; break;
            case L'\t': escaped += L"\\t"; break;
            case L'\b': escaped += L"\\b"; break;
            case L'\f': escaped += L"\\f"; break;
            default:
                if (c < 0x20) {
                    wchar_t code[8];
                    static const wchar_t kHex[] = L"0123456789abcdef";
                    code[0] = L'\\';
                    code[1] = L'u';
                    code[2] = L'0';
                    code[3] = L'0';
                    code[4] = kHex[(c >> 4) & 0xF];
                    code[5] = kHex[c & 0xF];
                    // The length is passed because code has no terminating null.
                    escaped.append(code, 6);
                } else {
                    escaped += c;
                }
        }
    }
    return "\"" + Utf8(escaped) + "\"";
}

// JSON has no infinities and no NaN; such an argument is null.
std::string ArgumentValue(const EventArgument& argument) {
    // The kind says which field CopyEvent filled; the others must not be read as the argument's
    // value.
    switch (argument.kind) {
        case ElogFloat:
            return std::isfinite(argument.floatValue) ? FloatText(argument.floatValue) : "null";
        case ElogLong: return std::to_string(argument.longValue);
        case ElogStr: return JsonString(argument.text);
        default: return "null";
    }
}

// Keeps no state: each line is built from the method's argument alone. A reader tells the two
// sorts of line apart by their first key, "time" or "gap".
class JsonFormatter : public EventFormatter {
public:
    std::string Header() const override { return {}; }

    std::string Event(const LogEvent& event) const override {
        std::string line = "{\"time\":\"" + IsoTimeUtc(event.time) + "\",\"type\":\"" +
                           TypeName(event.type) +
                           "\",\"sequence\":" + std::to_string(event.sequenceNumber) +
                           ",\"domain\":" + std::to_string(event.domain) +
                           ",\"number\":" + std::to_string(event.number) + ",\"arguments\":[";
        for (std::size_t i = 0; i < event.arguments.size(); ++i) {
            // The comma goes before each argument except the first, so an event without arguments
            // ends in an empty array.
            if (i) line += ",";
            line += ArgumentValue(event.arguments[i]);
        }
        return line + "]}\n";
    }

    // With 3 lost, 5 as the lowest and 7 as the highest, the line is
    // {"gap":{"lost":3,"first":5,"last":7}}.
    std::string GapLine(const Gap& gap) const override {
        return "{\"gap\":{\"lost\":" + std::to_string(gap.Lost()) +
               ",\"first\":" + std::to_string(gap.Lowest()) +
               ",\"last\":" + std::to_string(gap.Highest()) + "}}\n";
    }
};

}  // namespace

std::unique_ptr<EventFormatter> MakeJsonFormatter() { return std::make_unique<JsonFormatter>(); }

}  // namespace orvlog
