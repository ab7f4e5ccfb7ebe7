#pragma once
// The one CSV writer of every table KBZ writes (the item export, the
// maintenance history): RFC 4180 fields in UTF-8, records ending CR LF; and
// the reader of the one KBZ reads (running-hour readings), a line at a time.
//
// A spreadsheet that opens the file runs a field beginning with '=', '+',
// '-' or '@' as a formula, and a tab or carriage return in front of one still
// lets it through; the texts come from database files and journals, which
// anyone may have written. So, unless the raw bytes are asked for, such a
// field is written with a leading apostrophe, which a spreadsheet takes as
// "this is text", and control characters are left out: the CSV's own line
// breaks (LF, or CR LF) survive inside a quoted field, nothing else does.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kbz {

enum class CsvMode {
    Safe, // formula starts made text, control characters dropped
    Raw,  // every byte as it is, only quoted as RFC 4180 needs
};

// A field as written: in double quotes, with each quote doubled, when it
// holds a comma, a quote, CR or LF; otherwise as it is. Safe mode first
// drops the control characters (C0 but LF and the CR of a CR LF, DEL, and
// the C1 controls U+0080 to U+009F) and then puts an apostrophe before a
// text that begins with '=', '+', '-', '@', a tab or a CR.
std::string CsvField(std::string_view text, CsvMode mode = CsvMode::Safe);
// The fields joined by commas, ending with CR LF.
void AppendCsvRecord(std::string &out, const std::string *fields, std::size_t count, CsvMode mode = CsvMode::Safe);

// One line of CSV (without its line end) split into its fields: separated
// by commas, each as it is or in double quotes with each quote inside
// doubled. Spaces around a field are not part of it. Nothing, and why in
// `why`, for a line that is not CSV: a quote inside an unquoted field, text
// after a closing quote, or a quoted field not closed on its line (a record
// read this way never spans lines).
// The fields are separated by `separator`: a comma, or the semicolon of a
// spreadsheet set to a language that writes a decimal comma.
std::optional<std::vector<std::string>> SplitCsvLine(std::string_view line, std::string &why, char separator = ',');

} // namespace kbz
