#include "platform/VesselFiles.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kbz::platform {

namespace {

// The character that a well-formed UTF-8 sequence at bytes[at] stands for,
// and its length; nothing for a byte that starts none (an overlong form, a
// surrogate and a value past U+10FFFF are not UTF-8 either).
struct Decoded {
    char32_t c;
    std::size_t length;
};
std::optional<Decoded> DecodeAt(std::string_view bytes, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return Decoded{lead, 1};
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + length > bytes.size())
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    return Decoded{c, length};
}

constexpr char16_t kEscapeBase = 0xDC00; // + the byte, for bytes 0x80 to 0xFF

bool EndsInKbz(const std::string &name)
{
    if (name.size() <= 4)
        return false;
    const std::string_view end(name.data() + name.size() - 4, 4);
    return end[0] == '.' && (end[1] | 0x20) == 'k' && (end[2] | 0x20) == 'b' && (end[3] | 0x20) == 'z';
}

} // namespace

std::vector<std::string> ListKbzFiles(const QString &directory, KbzListing which)
{
    const std::string folder = LocalPath(directory);
    std::vector<std::string> names;
    // Read as bytes, never through QString: a name that is not UTF-8 would
    // come back as another name, which no file has.
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir.get())) {
        std::string name = entry->d_name;
        // Dot files (the save's temporaries among them) stay out.
        if (!EndsInKbz(name) || name.front() == '~' || name.front() == '.')
            continue;
        const std::string path = folder + '/' + name;
        struct stat st {};
        const bool there = ::stat(path.c_str(), &st) == 0;
        if (there && S_ISDIR(st.st_mode))
            continue;
        // A file only, that this user may read; the report over a folder
        // takes a link to nothing, a pipe or a device too.
        if (which == KbzListing::Readable && !(there && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0))
            continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        const int c = PathFromBytes(a).compare(PathFromBytes(b), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

std::string LocalPath(const QString &path)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(path.size()));
    qsizetype run = 0;
    const auto flush = [&](qsizetype end) {
        if (end > run)
            bytes += QStringView(path).mid(run, end - run).toUtf8().toStdString();
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t u = path[i].unicode();
        // A byte held by PathFromBytes: a low surrogate that follows no high one.
        if (u < kEscapeBase + 0x80 || u > kEscapeBase + 0xFF || (i > 0 && path[i - 1].isHighSurrogate()))
            continue;
        flush(i);
        bytes += static_cast<char>(u - kEscapeBase);
        run = i + 1;
    }
    flush(path.size());
    return bytes;
}

QString PathFromBytes(std::string_view bytes)
{
    QString path;
    path.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t at = 0; at < bytes.size();) {
        if (const auto d = DecodeAt(bytes, at)) {
            path += QString::fromUcs4(&d->c, 1);
            at += d->length;
        } else {
            path += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at])));
            ++at;
        }
    }
    return path;
}

QString ShownPath(const std::string &path)
{
    QString shown;
    shown.reserve(static_cast<qsizetype>(path.size()));
    const auto escape = [&](unsigned char b) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        shown += QLatin1String("\\x");
        shown += QLatin1Char(kHex[b >> 4]);
        shown += QLatin1Char(kHex[b & 0xF]);
    };
    for (std::size_t at = 0; at < path.size();) {
        const auto d = DecodeAt(path, at);
        if (!d) {
            escape(static_cast<unsigned char>(path[at]));
            ++at;
            continue;
        }
        if (d->c < 0x20 || d->c == 0x7F)
            escape(static_cast<unsigned char>(d->c));
        else if (d->c == '\\')
            shown += QLatin1String("\\\\");
        else
            shown += QString::fromUcs4(&d->c, 1);
        at += d->length;
    }
    return shown;
}

QString ShownPathOf(const QString &path)
{
    return ShownPath(LocalPath(path));
}

std::string DatabasePathIn(const QString &directory, const std::string &fileName)
{
    if (directory.isEmpty() || (!fileName.empty() && fileName.front() == '/'))
        return fileName;
    std::string path = LocalPath(directory);
    if (path.back() != '/')
        path += '/';
    return path + fileName;
}

} // namespace kbz::platform
