// One JSON object per line ("JSON lines"), so that a reader can start on the
// first event before the last one has been read, and a gap line can sit
// exactly where the events went missing.
#include "tools/orvlog/format/OrvlogFormat.h"
#include "tools/orvlog/system/OrvlogNumberText.h"
#include "tools/orvlog/system/OrvlogText.h"
#include "tools/orvlog/system/OrvlogTime.h"

#include <cmath>
#include <cstring>

namespace orvlog {

namespace {

void AppendJsonString(std::string* out, const wchar_t* text, std::size_t textLength) {
    static const char kHex[] = "0123456789abcdef";
    out->push_back('"');
    const std::size_t start = out->size();
    AppendUtf8(out, text, textLength);
    // UTF-8 keeps every byte below 0x80 as it was, so the escapes can be
    // made on the bytes; most strings need none.
    std::size_t i = start;
    while (i < out->size()) {
        const unsigned char c = static_cast<unsigned char>((*out)[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        char escape[6] = {'\\', 0, 0, 0, 0, 0};
        std::size_t length = 2;
        switch (c) {
            case '"': escape[1] = '"'; break;
            case '\\': escape[1] = '\\'; break;
            case '\n': escape[1] = 'n'; break;
            case '\r': escape[1] = 'r'; break;
            case '\t': escape[1] = 't'; break;
            case '\b': escape[1] = 'b'; break;
            case '\f': escape[1] = 'f'; break;
            default:
                escape[1] = 'u';
                escape[2] = '0';
                escape[3] = '0';
                escape[4] = kHex[(c >> 4) & 0xF];
                escape[5] = kHex[c & 0xF];
                length = 6;
        }
        out->replace(i, 1, escape, length);
        i += length;
    }
    out->push_back('"');
}

// JSON has no infinities and no NaN; such an argument is null.
void AppendArgument(std::string* out, const ArgumentView& argument) {
    switch (argument.kind) {
        case ElogFloat:
            if (std::isfinite(argument.floatValue)) {
                AppendFloat(out, argument.floatValue);
            } else {
                out->append("null");
            }
            break;
        case ElogLong: AppendSigned(out, argument.longValue); break;
        case ElogStr: AppendJsonString(out, argument.text, argument.length); break;
        default: out->append("null"); break;
    }
}

// text at to; returns the end.
char* Put(char* to, const char* text, std::size_t length) {
    std::memcpy(to, text, length);
    return to + length;
}
template <std::size_t N>
char* Put(char* to, const char (&text)[N]) {
    return Put(to, text, N - 1);
}

class JsonFormatter : public EventFormatter {
public:
    void AppendHeader(std::string*) const override {}

    void AppendEvent(const EventView& event, std::string* out) const override {
        out->append("{\"time\":\"");
        times_.Append(out, UnitsOf(event.time));
        // The fields between the time and the arguments are written where
        // they go and appended in one piece.
        const char* const type = TypeName(event.type);
        char fields[96 + 3 * kMostDigits];
        char* at = Put(fields, "\",\"type\":\"");
        at = Put(at, type, std::strlen(type));
        at = Put(at, "\",\"sequence\":");
        at = WriteUnsigned(at, event.sequenceNumber);
        at = Put(at, ",\"domain\":");
        at = WriteUnsigned(at, event.domain);
        at = Put(at, ",\"number\":");
        at = WriteUnsigned(at, event.number);
        at = Put(at, ",\"arguments\":[");
        out->append(fields, static_cast<std::size_t>(at - fields));
        for (std::size_t i = 0; i < event.ArgumentCount(); ++i) {
            if (i) out->push_back(',');
            AppendArgument(out, event.Argument(i));
        }
        out->append("]}\n");
    }

    void AppendGap(const Gap& gap, std::string* out) const override {
        out->append("{\"gap\":{\"lost\":");
        AppendUnsigned(out, gap.Lost());
        out->append(",\"first\":");
        AppendUnsigned(out, gap.Lowest());
        out->append(",\"last\":");
        AppendUnsigned(out, gap.Highest());
        out->append("}}\n");
    }

private:
    mutable IsoTimeWriter times_{false};
};

}  // namespace

std::unique_ptr<EventFormatter> MakeJsonFormatter() { return std::make_unique<JsonFormatter>(); }

}  // namespace orvlog
