#pragma once
// Which files of a directory are vessel databases, and in which order: the
// vessel list's rule, shared with kbz-cli's fleet report. Qt Core only, so
// that kbz-cli can build it without the screens.
//
// A file name is bytes, as the system holds it, and it need not be UTF-8: a
// file copied from an older system may be named in its own code page
// ("M\xe5l\xf8y.kbz", Latin-1). The core holds every path as bytes; a name
// that passes through a QString on its way (an argument, the program's
// directory) is held there so that it gives the same bytes back, and it is
// shown with the bytes that are not UTF-8 written out.

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace kbz::platform {

// The database files of a directory, as the vessel list shows them: regular
// files whose name ends in ".kbz" in any letter case (the file system the
// program was made for ignored case), sorted by name so that the list is the
// same on every run. Hidden files and the save's temporary and backup files
// ("~...", ".kbz.bak", ".kbz.tmp...") never end in ".kbz" this way or are
// skipped, so a half-written save is never offered as a vessel.
// The vessel list offers only what it can read; a report over a folder
// (kbz-cli fleet) names every such file, readable or not, a FIFO or a link to
// nothing among them, so that it can say why it has no figures for one.
// The names are the directory's own bytes, whatever their encoding.
enum class KbzListing { Readable, Every };
std::vector<std::string> ListKbzFiles(const QString &directory, KbzListing which = KbzListing::Readable);

// A path as the system takes it: the bytes of the file name, as the core
// holds every path. A path made by PathFromBytes gives its bytes back whole.
std::string LocalPath(const QString &path);
// Bytes from the system (an argument, a directory entry) as a QString that
// LocalPath turns back into the same bytes: UTF-8 is read as such, and each
// byte that is not UTF-8 is held as a code unit of its own (U+DC80 to
// U+DCFF, which no UTF-8 text gives). Shown only through ShownPath.
QString PathFromBytes(std::string_view bytes);

// A path or file name as the screens and kbz-cli show it: UTF-8 as it is,
// and each byte that is not UTF-8 written "\xE5", as is a control
// character; a backslash is written "\\", so that a name is never taken for
// another. "M\xe5l\xf8y.kbz" is shown as M\xE5l\xF8y.kbz.
QString ShownPath(const std::string &path);
// The same for a path held by PathFromBytes.
QString ShownPathOf(const QString &path);

// The database file fileName (as the vessel list chose it) in directory.
std::string DatabasePathIn(const QString &directory, const std::string &fileName);

} // namespace kbz::platform
