// Comma-separated values as spreadsheets read them: a header row, a fixed
// number of columns (a record carries at most five arguments), and string
// arguments always in quotation marks, with inner ones doubled, so that an
// empty string is told apart from no argument.
#include "tools/orvlog/OrvlogFormat.h"
#include "tools/orvlog/OrvlogText.h"
#include "tools/orvlog/OrvlogTime.h"

namespace orvlog {

namespace {

constexpr std::size_t kArgumentColumns = 5;

std::string QuotedField(const std::wstring& text) {
    std::string field = "\"";
    for (char c : Utf8(text)) {
        if (c == '"') field += '"';
        field += c;
    }
    return field + "\"";
}

std::string ArgumentField(const EventArgument& argument) {
    switch (argument.kind) {
        case ElogFloat: return FloatText(argument.floatValue);
        case ElogLong: return std::to_string(argument.longValue);
        case ElogStr: return QuotedField(argument.text);
        default: return {};
    }
}

class CsvFormatter : public EventFormatter {
public:
    std::string Header() const override {
        return "time,type,sequence,domain,number,arg1,arg2,arg3,arg4,arg5\n";
    }

    std::string Event(const LogEvent& event) const override {
        std::string row = IsoTimeUtc(event.time) + "," + TypeName(event.type) + "," +
                          std::to_string(event.sequenceNumber) + "," +
                          std::to_string(event.domain) + "," + std::to_string(event.number);
        const std::size_t columns =
            event.arguments.size() > kArgumentColumns ? event.arguments.size() : kArgumentColumns;
        for (std::size_t i = 0; i < columns; ++i) {
            row += ",";
            if (i < event.arguments.size()) row += ArgumentField(event.arguments[i]);
        }
        return row + "\n";
    }

    std::string GapLine(const Gap&) const override { return {}; }
};

}  // namespace

std::unique_ptr<EventFormatter> MakeCsvFormatter() { return std::make_unique<CsvFormatter>(); }

}  // namespace orvlog
