#pragma once
// A ScratchDir for the tests and benchmarks that work through Qt: the same
// directory of its own, removed with everything in it when the object goes,
// its paths given as Qt's strings.

#include "support/ScratchDir.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <filesystem>
#include <string_view>

namespace kbz::test {

class QtScratchDir {
public:
    explicit QtScratchDir(std::string_view prefix = "kbz") : dir_(prefix) {}

    // Whether the directory is there (until the test takes it away).
    bool isValid() const { return std::filesystem::is_directory(dir_.path()); }
    QString path() const { return QFile::decodeName(QByteArray::fromStdString(dir_.path().string())); }
    // A file's path in the directory.
    QString filePath(const QString &name) const { return path() + QLatin1Char('/') + name; }

private:
    ScratchDir dir_;
};

} // namespace kbz::test
