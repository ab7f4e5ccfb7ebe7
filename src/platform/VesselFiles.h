#pragma once
// Which files of a directory are vessel databases, and in which order: the
// vessel list's rule, shared with kbz-cli's fleet report. Qt Core only, so
// that kbz-cli can build it without the screens.

#include <QString>
#include <QStringList>

#include <string>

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
enum class KbzListing { Readable, Every };
QStringList ListKbzFiles(const QString &directory, KbzListing which = KbzListing::Readable);

// A path as the system takes it (the bytes of the file name, as the core
// holds every path), and such a path or file name as the screens show it.
std::string LocalPath(const QString &path);
QString ShownPath(const std::string &path);
// The database file fileName (as the vessel list chose it) in directory.
std::string DatabasePathIn(const QString &directory, const std::string &fileName);

} // namespace kbz::platform
