/*
 * Writes CSV fields and records, and splits one read line into its fields. CsvField runs the
 * Safe-mode steps in order: it drops controls before the formula check, so the apostrophe goes in
 * front of the text that is actually left, and quotes last. SplitCsvLine walks the line with one
 * index, taking a quoted or an unquoted field at a time and stopping at the first malformed one.
 */
#include "exchange/Csv.h"

namespace kbz {

namespace {

// The text without the control characters a spreadsheet or a terminal
// would act on. The text is UTF-8; a C1 control is the two bytes C2 80 to
// C2 9F there.
std::string WithoutControls(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += '\n';
        } else if (c == '\r') {
            // A CR is kept only together with the LF after it, and both are copied at once; a lone
            // CR is dropped, so "a\rb\r\nc" gives "ab\r\nc".
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                out += "\r\n";
                ++i;
            }
        } else if (c < 0x20 || c == 0x7F) {
            // dropped
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            ++i; // a C1 control, dropped
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool StartsAFormula(std::string_view text)
{
    // In Safe mode tabs and lone CRs are already gone, so a leading CR here starts a CR LF.
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

std::string Quoted(std::string_view text)
{
    // Text without a comma, quote, CR or LF comes back as it is; otherwise each quote is doubled,
    // so a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

} // namespace

std::string CsvField(std::string_view text, CsvMode mode)
{
    if (mode == CsvMode::Raw)
        return Quoted(text);
    std::string safe = WithoutControls(text);
    if (StartsAFormula(safe))
        safe.insert(safe.begin(), '\'');
    return Quoted(safe);
}

void AppendCsvRecord(std::string &out, const std::string *fields, std::size_t count, CsvMode mode)
{
    for (std::size_t n = 0; n < count; ++n) {
        if (n > 0)
            out += ',';
        out += CsvField(fields[n], mode);
    }
    // Every record ends with CR LF, so a count of 0 appends a bare line break.
    out += "\r\n";
}

std::optional<std::vector<std::string>> SplitCsvLine(std::string_view line, std::string &why, char separator)
{
    std::vector<std::string> fields;
    std::size_t i = 0;
    const auto skipSpaces = [&] {
        while (i < line.size() && line[i] == ' ')
            ++i;
    };
    for (;;) {
        skipSpaces();
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (;;) {
                if (i >= line.size()) {
                    why = "a quoted field is not closed on its line";
                    return std::nullopt;
                }
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            skipSpaces();
            if (i < line.size() && line[i] != separator) {
                why = "text after a closing quote";
                return std::nullopt;
            }
        } else {
            const std::size_t start = i;
            while (i < line.size() && line[i] != separator) {
                if (line[i] == '"') {
                    why = "a quote inside a field that does not start with one";
                    return std::nullopt;
                }
                ++i;
            }
            std::size_t end = i;
            while (end > start && line[end - 1] == ' ')
                --end;
            // Trailing spaces are cut here; the leading ones were skipped before the field began.
            field.assign(line.substr(start, end - start));
        }
        fields.push_back(std::move(field));
        // A line ending right after a separator still yields a last, empty field: "a," gives "a"
        // and "", and an empty line gives one empty field.
        if (i >= line.size())
            return fields;
        ++i; // the separator
    }
}

} // namespace kbz
