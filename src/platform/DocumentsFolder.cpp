/*
 * Finds the desktop's documents folder, creating it when missing, and returns its absolute path,
 * or empty when unavailable.
 */
#include "platform/DocumentsFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kbz::platform {

QString DocumentsFolder()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir) || !QFileInfo(dir).isDir())
        return {};
    return QDir(dir).absolutePath();
}

} // namespace kbz::platform
