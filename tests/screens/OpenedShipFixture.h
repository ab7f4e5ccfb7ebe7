#pragma once
// A database as the log-in and the load leave it, for the tests of the save
// at exit: ship.kbz written to the program's directory and held open, the
// session marked as changed so that the save writes the file anew.

#include "StartUpSupport.h"
#include "store/DatabaseFile.h"
#include "store/Session.h"
#include "support/TestPlatform.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace kbz::test {

class OpenedShip : public ::testing::Test {
protected:
    platform::TestPlatform tp;
    platform::Platform p = tp.platform();
    Session session;
    QString path;
    std::string before; // the file's bytes before the save

    // Writes SmallDb(project) as ship.kbz and opens it. session.db is the
    // caller's to fill with what the run changed.
    void openShip(const std::string &project)
    {
        path = WriteKbz(tp.dirPath(), QStringLiteral("ship.kbz"), SmallDb(project));
        before = ReadBytes(path);
        auto file = DatabaseFile::Open(QFile::encodeName(path).toStdString());
        ASSERT_TRUE(file.ok());
        session.file = std::move(*file);
        session.DatabaseFileName = "ship.kbz";
        session.DatabaseClean = false;
    }
};

} // namespace kbz::test
