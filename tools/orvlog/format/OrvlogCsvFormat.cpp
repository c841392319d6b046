// Comma-separated values as spreadsheets read them: a header row, a fixed
// number of columns (a record carries at most five arguments), and string
// arguments always in quotation marks, with inner ones doubled, so that an
// empty string is told apart from no argument.
#include "tools/orvlog/format/OrvlogFormat.h"
#include "tools/orvlog/system/OrvlogNumberText.h"
#include "tools/orvlog/system/OrvlogText.h"
#include "tools/orvlog/system/OrvlogTime.h"

namespace orvlog {

namespace {

constexpr std::size_t kArgumentColumns = 5;

void AppendQuotedField(std::string* out, const wchar_t* text, std::size_t length) {
    out->push_back('"');
    const std::size_t start = out->size();
    AppendUtf8(out, text, length);
    for (std::size_t i = start; i < out->size(); ++i) {
        if ((*out)[i] == '"') out->insert(i++, 1, '"');
    }
    out->push_back('"');
}

void AppendArgumentField(std::string* out, const ArgumentView& argument) {
    switch (argument.kind) {
        case ElogFloat: AppendFloat(out, argument.floatValue); break;
        case ElogLong: AppendSigned(out, argument.longValue); break;
        case ElogStr: AppendQuotedField(out, argument.text, argument.length); break;
        default: break;
    }
}

class CsvFormatter : public EventFormatter {
public:
    void AppendHeader(std::string* out) const override {
        out->append("time,type,sequence,domain,number,arg1,arg2,arg3,arg4,arg5\n");
    }

    void AppendEvent(const EventView& event, std::string* out) const override {
        times_.Append(out, UnitsOf(event.time));
        out->push_back(',');
        out->append(TypeName(event.type));
        out->push_back(',');
        AppendUnsigned(out, event.sequenceNumber);
        out->push_back(',');
        AppendUnsigned(out, event.domain);
        out->push_back(',');
        AppendUnsigned(out, event.number);
        const std::size_t count = event.ArgumentCount();
        const std::size_t columns = count > kArgumentColumns ? count : kArgumentColumns;
        for (std::size_t i = 0; i < columns; ++i) {
            out->push_back(',');
            if (i < count) AppendArgumentField(out, event.Argument(i));
        }
        out->push_back('\n');
    }

    void AppendGap(const Gap&, std::string*) const override {}

private:
    mutable IsoTimeWriter times_{false};
};

}  // namespace

std::unique_ptr<EventFormatter> MakeCsvFormatter() { return std::make_unique<CsvFormatter>(); }

}  // namespace orvlog
