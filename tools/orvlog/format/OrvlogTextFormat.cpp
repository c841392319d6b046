// The aligned table. Its columns have fixed widths, wide enough for the
// values a controller usually sends, so that rows printed long apart (by
// follow) still line up; a wider value pushes the rest of its row along.
#include "tools/orvlog/format/OrvlogFormat.h"
#include "tools/orvlog/system/OrvlogNumberText.h"
#include "tools/orvlog/system/OrvlogText.h"
#include "tools/orvlog/system/OrvlogTime.h"

#include <cstring>

namespace orvlog {

namespace {

constexpr std::size_t kTimeWidth = 20;  // 2001-09-09T01:46:40Z
constexpr std::size_t kTypeWidth = 7;   // warning
constexpr std::size_t kSequenceWidth = 10;
constexpr std::size_t kDomainWidth = 6;
constexpr std::size_t kNumberWidth = 6;
const char kSeparator[] = "  ";

void AppendLeft(std::string* out, const char* text, std::size_t width) {
    const std::size_t length = std::strlen(text);
    out->append(text, length);
    if (length < width) out->append(width - length, ' ');
}

// Control characters would break the row; they are shown as '?'.
void AppendStringArgument(std::string* out, const wchar_t* text, std::size_t length) {
    out->push_back('"');
    const std::size_t start = out->size();
    AppendUtf8(out, text, length);
    for (std::size_t i = start; i < out->size(); ++i) {
        const unsigned char c = static_cast<unsigned char>((*out)[i]);
        if (c < 0x20 || c == 0x7F) (*out)[i] = '?';
    }
    out->push_back('"');
}

void AppendArgument(std::string* out, const ArgumentView& argument) {
    switch (argument.kind) {
        case ElogFloat: AppendFloat(out, argument.floatValue); break;
        case ElogLong: AppendSigned(out, argument.longValue); break;
        case ElogStr: AppendStringArgument(out, argument.text, argument.length); break;
        default: out->push_back('?'); break;
    }
}

class TextFormatter : public EventFormatter {
public:
    explicit TextFormatter(bool localTime) : localTime_(localTime), times_(localTime) {}

    void AppendHeader(std::string* out) const override {
        // A local time carries its offset: "+02:00" more.
        AppendLeft(out, "TIME", localTime_ ? kTimeWidth + 5 : kTimeWidth);
        out->append(kSeparator);
        AppendLeft(out, "TYPE", kTypeWidth);
        out->append(kSeparator);
        out->append(kSequenceWidth - 3, ' ').append("SEQ").append(kSeparator);
        out->append(kDomainWidth - 6, ' ').append("DOMAIN").append(kSeparator);
        out->append(kNumberWidth - 6, ' ').append("NUMBER").append(kSeparator);
        out->append("ARGUMENTS\n");
    }

    void AppendEvent(const EventView& event, std::string* out) const override {
        const std::size_t start = out->size();
        times_.Append(out, UnitsOf(event.time));
        const std::size_t timeWidth = localTime_ ? kTimeWidth + 5 : kTimeWidth;
        if (out->size() - start < timeWidth) out->append(timeWidth - (out->size() - start), ' ');
        out->append(kSeparator);
        AppendLeft(out, TypeName(event.type), kTypeWidth);
        out->append(kSeparator);
        AppendUnsignedRight(out, event.sequenceNumber, kSequenceWidth);
        out->append(kSeparator);
        AppendUnsignedRight(out, event.domain, kDomainWidth);
        out->append(kSeparator);
        AppendUnsignedRight(out, event.number, kNumberWidth);
        for (std::size_t i = 0; i < event.ArgumentCount(); ++i) {
            out->append(i == 0 ? kSeparator : ", ");
            AppendArgument(out, event.Argument(i));
        }
        out->push_back('\n');
    }

    void AppendGap(const Gap&, std::string*) const override {}

private:
    bool localTime_;
    mutable IsoTimeWriter times_;  // the formats are const; this is a cache
};

}  // namespace

std::unique_ptr<EventFormatter> MakeTextFormatter(bool localTime) {
    return std::make_unique<TextFormatter>(localTime);
}

}  // namespace orvlog
