#pragma once
// A table that leaves the program as a file or on a terminal, described
// once: each column's header (the CSV's header row and the text's), its key
// in JSON and its kind, which says how JSON gives a field. A row is the
// fields as text, in the order of the columns, as the CSV has them; the CSV,
// the JSON and the text are each written from the description and those
// texts by one writer, so that no format can name, order or type a column
// otherwise than the others.
//
// The JSON is one object holding the table's list, an object a row with the
// keys in column order: {"counters": [{"name": ..., ...}, ...]}. The text is
// for a terminal: the header and the rows, fields separated by tabs, control
// characters shown as '?'.

#include "exchange/Csv.h"
#include "exchange/JsonWriter.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace kbz {

// How JSON gives a field; the CSV and the text write every field as it is.
enum class ColumnKind {
    Text,         // a string, empty or not
    OptionalText, // a string, or null when empty (a name or code that is not there)
    IsoDate,      // YYYY-MM-DD, or YYYY-MM-DDTHH:MM:SS, as a string; null when empty (no date)
    Number,       // the field's digits as a JSON number, in CSV as a number (unguarded); null when empty
    Flag,         // true for "yes", false for anything else
};

struct Column {
    const char *header;
    const char *key; // nullptr in a table written only as CSV
    ColumnKind kind;
};

// A table's description: its columns, in order.
using TableColumns = std::span<const Column>;

// The headers and the keys of a table's columns, in order, for those who
// name a column by its place.
template <std::size_t N> constexpr std::array<const char *, N> HeadersOf(const std::array<Column, N> &columns)
{
    std::array<const char *, N> out{};
    for (std::size_t n = 0; n < N; ++n)
        out[n] = columns[n].header;
    return out;
}
template <std::size_t N> constexpr std::array<const char *, N> KeysOf(const std::array<Column, N> &columns)
{
    std::array<const char *, N> out{};
    for (std::size_t n = 0; n < N; ++n)
        out[n] = columns[n].key;
    return out;
}

// The fields of one row, at least one a column; a row may hold more fields
// than the table has columns, and only the first of them are written.
using RowFields = std::span<const std::string>;

// The three writers, a row at a time. Each takes the description when made,
// writes the header (or opens the list) at once, each row as it comes, and
// gives the whole text, ending with a line break, at finish().
class CsvTableWriter {
public:
    CsvTableWriter(TableColumns columns, CsvMode mode);
    void row(RowFields fields);
    std::string finish() { return std::move(out_); }

private:
    TableColumns columns_;
    CsvMode mode_;
    std::string out_;
};

class JsonTableWriter {
public:
    // The list's key in the document, and the columns.
    JsonTableWriter(const char *list, TableColumns columns);
    void row(RowFields fields);
    std::string finish();

private:
    TableColumns columns_;
    JsonWriter json_;
};

class TextTableWriter {
public:
    explicit TextTableWriter(TableColumns columns);
    void row(RowFields fields);
    std::string finish() { return std::move(out_); }

private:
    TableColumns columns_;
    std::string out_;
};

// A whole table in one format: the description and every row.
template <class Rows> std::string TableCsv(TableColumns columns, const Rows &rows, CsvMode mode)
{
    CsvTableWriter writer(columns, mode);
    for (const auto &r : rows)
        writer.row(r);
    return writer.finish();
}
template <class Rows> std::string TableJson(const char *list, TableColumns columns, const Rows &rows)
{
    JsonTableWriter writer(list, columns);
    for (const auto &r : rows)
        writer.row(r);
    return writer.finish();
}
template <class Rows> std::string TableText(TableColumns columns, const Rows &rows)
{
    TextTableWriter writer(columns);
    for (const auto &r : rows)
        writer.row(r);
    return writer.finish();
}

// Text as a terminal may show it: control characters (C0, DEL and the C1
// controls U+0080 to U+009F), which a damaged file may hold, become '?'.
std::string Printable(std::string_view utf8);

} // namespace kbz
