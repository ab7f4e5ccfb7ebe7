/*
 * Implements the three table writers. Each one writes its header, or opens the list, when it is
 * made. After that, row() writes only the first columns_.size() fields of a row and asserts there
 * are at least that many. The CSV writer passes each field through CsvField under its mode, but a
 * Number column's field that PlainNumber accepts is written raw. The JSON writer maps each
 * column's kind to a string, null, number or boolean. The text writer joins the fields with tabs
 * after Printable.
 */
#include "exchange/Table.h"

#include <cassert>
#include <string_view>

namespace kbz {

CsvTableWriter::CsvTableWriter(TableColumns columns, CsvMode mode) : columns_(columns), mode_(mode)
{
    for (std::size_t n = 0; n < columns_.size(); ++n) {
        if (n > 0)
            out_ += ',';
        out_ += CsvField(columns_[n].header, mode_);
    }
    // Lines end with CR LF, as RFC 4180 has them.
    out_ += "\r\n";
}

namespace {

// A number as the rows give it: an optional minus, digits, and a decimal
// part. A spreadsheet reads it as the number it is, so it needs no guard;
// anything else in a number's column is guarded as text.
bool PlainNumber(std::string_view text)
{
    // For example "-12.5" and "7" pass, while "12.", ".5", "-", "1e3" and an empty field fail.
    std::size_t n = text.starts_with('-') ? 1 : 0;
    const std::size_t digits = n;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    if (n == digits)
        return false;
    if (n < text.size() && text[n] == '.') {
        const std::size_t point = ++n;
        while (n < text.size() && text[n] >= '0' && text[n] <= '9')
            ++n;
        if (n == point)
            return false;
    }
    return n == text.size();
}

} // namespace

void CsvTableWriter::row(RowFields fields)
{
    assert(fields.size() >= columns_.size());
    for (std::size_t n = 0; n < columns_.size(); ++n) {
        if (n > 0)
            out_ += ',';
        // A plain number is written raw so that a spreadsheet reads it as a number. Anything else,
        // an empty field included, goes under mode_.
        const bool number = columns_[n].kind == ColumnKind::Number && PlainNumber(fields[n]);
        out_ += CsvField(fields[n], number ? CsvMode::Raw : mode_);
    }
    out_ += "\r\n";
}

JsonTableWriter::JsonTableWriter(const char *list, TableColumns columns) : columns_(columns)
{
    json_.beginObject();
    // The list's key, for example "counters", holds the array that every row joins.
    json_.key(list);
    json_.beginArray();
}

void JsonTableWriter::row(RowFields fields)
{
    assert(fields.size() >= columns_.size());
    json_.beginObject();
    for (std::size_t n = 0; n < columns_.size(); ++n) {
        const std::string &field = fields[n];
        json_.key(columns_[n].key);
        switch (columns_[n].kind) {
        case ColumnKind::Text:
            json_.string(field);
            break;
        case ColumnKind::OptionalText:
        case ColumnKind::IsoDate:
            if (field.empty())
                json_.null();
            else
                json_.string(field);
            break;
        case ColumnKind::Number:
            // The row holds the number as JSON writes one: digits, a sign,
            // a decimal point (std::to_string, FormatHours).
            if (field.empty())
                json_.null();
            else
                json_.numberText(field);
            break;
        case ColumnKind::Flag:
            // Only exactly "yes" gives true.
            json_.boolean(field == "yes");
            break;
        }
    }
    json_.endObject();
}

std::string JsonTableWriter::finish()
{
    // Closes the array and the object opened in the constructor, so finish is called once, after
    // the last row.
    json_.endArray();
    json_.endObject();
    return json_.finish();
}

TextTableWriter::TextTableWriter(TableColumns columns) : columns_(columns)
{
    for (std::size_t n = 0; n < columns_.size(); ++n) {
        if (n > 0)
            out_ += '\t';
        out_ += columns_[n].header;
    }
    out_ += '\n';
}

void TextTableWriter::row(RowFields fields)
{
    assert(fields.size() >= columns_.size());
    for (std::size_t n = 0; n < columns_.size(); ++n) {
        if (n > 0)
            out_ += '\t';
        out_ += Printable(fields[n]);
    }
    out_ += '\n';
}

std::string Printable(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // C0 controls and DEL become '?'.
        if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            out += '?'; // a C1 control
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace kbz
