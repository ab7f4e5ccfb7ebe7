// The screen tests run on the offscreen platform unless a display is asked
// for, so that the build's test discovery works on a machine without one.

#include "support/QtScratchDir.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private runtime directory keeps Qt quiet and gives the single-copy
    // lock of the program a place of its own.
    std::unique_ptr<kbz::test::QtScratchDir> runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtimeDir = std::make_unique<kbz::test::QtScratchDir>("kbz-runtime");
        if (runtimeDir->isValid()) {
            QFile::setPermissions(runtimeDir->path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", runtimeDir->path().toLocal8Bit());
        }
    }
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
