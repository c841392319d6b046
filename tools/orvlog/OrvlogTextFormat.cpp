// The aligned table. Its columns have fixed widths, wide enough for the
// values a controller usually sends, so that rows printed long apart (by
// follow) still line up; a wider value pushes the rest of its row along.
#include "tools/orvlog/OrvlogFormat.h"
#include "tools/orvlog/OrvlogText.h"
#include "tools/orvlog/OrvlogTime.h"

namespace orvlog {

namespace {

constexpr std::size_t kTimeWidth = 20;  // 2001-09-09T01:46:40Z
constexpr std::size_t kTypeWidth = 7;   // warning
constexpr std::size_t kSequenceWidth = 10;
constexpr std::size_t kDomainWidth = 6;
constexpr std::size_t kNumberWidth = 6;
const char kSeparator[] = "  ";

std::string Left(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string Right(const std::string& text, std::size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// Control characters would break the row; they are shown as '?'.
std::string StringArgument(const std::wstring& text) {
    std::wstring shown = text;
    for (wchar_t& c : shown) {
        if (c < 0x20 || c == 0x7F) c = L'?';
    }
    return "\"" + Utf8(shown) + "\"";
}

std::string ArgumentText(const EventArgument& argument) {
    switch (argument.kind) {
        case ElogFloat: return FloatText(argument.floatValue);
        case ElogLong: return std::to_string(argument.longValue);
        case ElogStr: return StringArgument(argument.text);
        default: return "?";
    }
}

class TextFormatter : public EventFormatter {
public:
    std::string Header() const override {
        return Left("TIME", kTimeWidth) + kSeparator + Left("TYPE", kTypeWidth) + kSeparator +
               Right("SEQ", kSequenceWidth) + kSeparator + Right("DOMAIN", kDomainWidth) +
               kSeparator + Right("NUMBER", kNumberWidth) + kSeparator + "ARGUMENTS\n";
    }

    std::string Event(const LogEvent& event) const override {
        std::string row = Left(IsoTimeUtc(event.time), kTimeWidth) + kSeparator +
                          Left(TypeName(event.type), kTypeWidth) + kSeparator +
                          Right(std::to_string(event.sequenceNumber), kSequenceWidth) +
                          kSeparator + Right(std::to_string(event.domain), kDomainWidth) +
                          kSeparator + Right(std::to_string(event.number), kNumberWidth);
        for (std::size_t i = 0; i < event.arguments.size(); ++i) {
            row += i == 0 ? kSeparator : ", ";
            row += ArgumentText(event.arguments[i]);
        }
        return row + "\n";
    }

    std::string GapLine(const Gap&) const override { return {}; }
};

}  // namespace

std::unique_ptr<EventFormatter> MakeTextFormatter() { return std::make_unique<TextFormatter>(); }

}  // namespace orvlog
