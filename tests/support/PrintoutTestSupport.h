#pragma once
// What the recording printer drew, as plain values that the printout tests
// compare with tables of expected texts and lines; gtest prints a mismatch
// one drawing call per entry, so a failure shows where the layout moved.

#include "support/RecordingPrinter.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace kbz::test {

// One text drawn: page, position, point size, weight, and whether the line
// ends after it. The short name keeps the expected tables readable.
struct T {
    int page;
    double x, y, size;
    bool bold;
    std::string text;
    bool endsLine;

    friend bool operator==(const T &, const T &) = default;
    friend std::ostream &operator<<(std::ostream &os, const T &t)
    {
        return os << "{p" << t.page << " (" << t.x << ", " << t.y << ") " << t.size << (t.bold ? "b" : "") << " \""
                  << t.text << "\"" << (t.endsLine ? " eol" : "") << "}";
    }
};

// One line drawn, from (x1, y1) to (x2, y2), with its pen width.
struct L {
    double x1, y1, x2, y2;
    int width;
    friend bool operator==(const L &, const L &) = default;
    friend std::ostream &operator<<(std::ostream &os, const L &l)
    {
        return os << "{(" << l.x1 << ", " << l.y1 << ")-(" << l.x2 << ", " << l.y2 << ") w" << l.width << "}";
    }
};

inline std::vector<T> Texts(const RecordingPrinter &p)
{
    std::vector<T> out;
    for (const auto &e : p.texts())
        out.push_back({e.page, e.x, e.y, e.size, e.bold, e.text, e.endsLine});
    return out;
}

inline std::vector<L> Lines(const RecordingPrinter &p)
{
    std::vector<L> out;
    for (const auto &e : p.lines())
        out.push_back({e.x, e.y, e.x2, e.y2, e.lineWidth});
    return out;
}

// Whether the text was drawn anywhere, on any page.
inline bool Printed(const RecordingPrinter &p, const std::string &text)
{
    for (const auto &e : p.texts())
        if (e.text == text)
            return true;
    return false;
}

// A name as stored: padded with spaces to its field's width.
inline std::string Pad(std::string s, std::size_t width = 60)
{
    s.resize(width, ' ');
    return s;
}

} // namespace kbz::test
