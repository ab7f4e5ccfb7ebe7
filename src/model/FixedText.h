#pragma once
// Fixed-width text fields as the database file stores them: exactly N bytes,
// filled with spaces on the right, cut at N. The bytes are the file's own
// (Windows-1252); conversion to display text happens at the edge.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kbz {

// Removes spaces (and only spaces) from both ends. A NUL or any other control
// character is part of the value.
inline std::string_view TrimSpaces(std::string_view s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

template <std::size_t N> class FixedText {
public:
    static constexpr std::size_t Width = N;

    FixedText() { bytes_.fill(' '); }
    FixedText(std::string_view s) { assign(s); } // NOLINT: implicit on purpose, like storing into the field

    void assign(std::string_view s)
    {
        const std::size_t n = std::min(N, s.size());
        std::copy_n(s.data(), n, bytes_.begin());
        std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(n), bytes_.end(), ' ');
    }
    FixedText &operator=(std::string_view s)
    {
        assign(s);
        return *this;
    }

    // All N bytes, padding included.
    std::string_view raw() const { return {bytes_.data(), N}; }
    std::string str() const { return std::string(raw()); }
    // The value as shown: leading and trailing spaces removed.
    std::string trimmed() const { return std::string(TrimSpaces(raw())); }

    char *data() { return bytes_.data(); }
    const char *data() const { return bytes_.data(); }

    friend bool operator==(const FixedText &, const FixedText &) = default;

private:
    std::array<char, N> bytes_;
};

} // namespace kbz
