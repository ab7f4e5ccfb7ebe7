/*
 * Builds indented JSON in out_ as calls arrive. empty_ holds one flag per open object or array,
 * true until something is written in it. Every key and value passes through beforeValue, which
 * puts a comma and a line break ahead of each entry of a level but the first. Callers must balance
 * begin and end calls and follow each key with exactly one value.
 */
#include "exchange/JsonWriter.h"

#include <cstdio>

namespace kbz {

void JsonWriter::newline()
{
    out_ += '\n';
    // Two spaces for each level still open.
    out_.append(2 * empty_.size(), ' ');
}

void JsonWriter::beforeValue()
{
    // A value that follows its key stays on the key's line, after ": ".
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // A top-level value takes no comma and no line break.
    if (empty_.empty())
        return;
    if (!empty_.back())
        out_ += ',';
    empty_.back() = false;
    newline();
}

void JsonWriter::open(char bracket)
{
    beforeValue();
    out_ += bracket;
    empty_.push_back(true);
}

void JsonWriter::close(char bracket)
{
    const bool wasEmpty = empty_.back();
    empty_.pop_back();
    // An empty level closes as "{}" or "[]". Otherwise the bracket goes on a new line, indented
    // for the outer level, since the level was already popped.
    if (!wasEmpty)
        newline();
    out_ += bracket;
}

void JsonWriter::key(std::string_view name)
{
    beforeValue();
    quoted(name);
    out_ += ": ";
    afterKey_ = true;
}

void JsonWriter::string(std::string_view utf8)
{
    beforeValue();
    quoted(utf8);
}

void JsonWriter::number(long long value)
{
    beforeValue();
    out_ += std::to_string(value);
}

void JsonWriter::numberText(std::string_view text)
{
    beforeValue();
    out_ += text;
}

void JsonWriter::boolean(bool value)
{
    beforeValue();
    out_ += value ? "true" : "false";
}

void JsonWriter::null()
{
    beforeValue();
    out_ += "null";
}

void JsonWriter::quoted(std::string_view utf8)
{
    out_ += '"';
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out_ += "\\\"";
            break;
        case '\\':
            out_ += "\\\\";
            break;
        case '\n':
            out_ += "\\n";
            break;
        case '\r':
            out_ += "\\r";
            break;
        case '\t':
            out_ += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out_ += buf;
            } else {
                out_ += ch;
            }
        }
    }
    out_ += '"';
}

std::string JsonWriter::finish()
{
    out_ += '\n';
    return std::move(out_);
}

} // namespace kbz
