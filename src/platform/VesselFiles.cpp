#include "platform/VesselFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kbz::platform {

QStringList ListKbzFiles(const QString &directory, KbzListing which)
{
    QDir dir(directory);
    // No Hidden filter: dot files (the save's temporaries among them) stay out.
    const QDir::Filters filters =
        which == KbzListing::Readable ? QDir::Files | QDir::Readable : QDir::Files | QDir::System;
    const QFileInfoList entries = dir.entryInfoList(filters, QDir::Unsorted);
    QStringList names;
    for (const QFileInfo &info : entries) {
        const QString name = info.fileName();
        if (!name.endsWith(QLatin1String(".kbz"), Qt::CaseInsensitive))
            continue;
        if (name.size() <= 4 || name.startsWith(QLatin1Char('~')) || name.startsWith(QLatin1Char('.')))
            continue;
        names.append(name);
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

std::string LocalPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString ShownPath(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string DatabasePathIn(const QString &directory, const std::string &fileName)
{
    return LocalPath(QDir(directory).filePath(ShownPath(fileName)));
}

} // namespace kbz::platform
