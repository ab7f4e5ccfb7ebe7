// The kbz program: the vessel list, log-in, loading screen and main menu of
// one run over the database files of the program's directory.

#include "app/qt/ProgramRun.h"
#include "model/GuardedMain.h"
#include "platform/DocumentsFolder.h"
#include "platform/QtPlatform.h"
#include "store/Session.h"

#include "Version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

// Looked at by its bytes, which a QFileInfo would not keep.
static bool IsFolder(const QString &path)
{
    struct stat st {};
    return ::stat(kbz::platform::LocalPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder at path from the root, the working folder's bytes kept.
static QString AbsoluteFolder(const QString &path)
{
    if (path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
    std::string here(4096, '\0');
    while (!::getcwd(here.data(), here.size())) {
        if (errno != ERANGE)
            return QDir(path).absolutePath();
        here.resize(here.size() * 2);
    }
    here.resize(std::strlen(here.c_str()));
    return QDir::cleanPath(kbz::platform::PathFromBytes(here) + QLatin1Char('/') + path);
}

static int Main(int argc, char **argv)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Planned maintenance and survey schedule of a ship's equipment."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption dirOption(
        QStringLiteral("dir"),
        QStringLiteral("the program directory, where the .kbz database files are (default: the current directory)"),
        QStringLiteral("DIR"));
    const QCommandLineOption driveAOption(QStringLiteral("drive-a"),
                                          QStringLiteral("the directory that stands for floppy drive A:"),
                                          QStringLiteral("DIR"), QStringLiteral("/media/floppy0"));
    const QCommandLineOption driveBOption(QStringLiteral("drive-b"),
                                          QStringLiteral("the directory that stands for floppy drive B:"),
                                          QStringLiteral("DIR"), QStringLiteral("/media/floppy1"));
    const QCommandLineOption pdfOption(QStringLiteral("print-to-pdf"),
                                       QStringLiteral("print every printout as a PDF file in DIR"),
                                       QStringLiteral("DIR"));
    // The desktop menu starts the program with --documents: a menu entry has no
    // working directory worth using, and the user's documents folder is where
    // a vessel's database file is looked for.
    const QCommandLineOption documentsOption(
        QStringLiteral("documents"),
        QStringLiteral("use the user's documents folder as the program directory (created if missing)"));
    parser.addOptions({dirOption, documentsOption, driveAOption, driveBOption, pdfOption});
    // Qt's own options (-style fusion, -platform offscreen, -session ID from
    // a session manager, ...) are read by the application object, which
    // comes after this parse: they are known here, unlisted, so that they
    // are not taken for mistakes. They are single-dash words, as Qt writes
    // them.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                             "qwindowicon", "qwindowtitle", "session", "display", "name", "style", "stylesheet",
                             "geometry", "title", "visual", "qmljsdebugger", "qwindowscreen"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }

    // The options are read before any application object exists: a window
    // system is needed for the screens, not for --help, --version or a
    // mistyped option, which must answer on a console with no display.
    // Held so that a folder named in bytes that are not UTF-8 keeps them
    // (platform/VesselFiles.h).
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << kbz::platform::PathFromBytes(argv[i]);
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "kbz: %s\n(kbz --help lists the options)\n", qPrintable(parser.errorText()));
        return 2;
    }
    // --help-all, which Qt adds beside --help for its own options, gets the
    // same text: those options are read by the application object, made
    // only for a run.
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"))) {
        // The usage line names the program by its bare name, not the path it
        // was started with.
        QString help = parser.helpText();
        help = QStringLiteral("Usage: kbz [options]") + help.mid(help.indexOf(QLatin1Char('\n')));
        std::fputs(help.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::fputs("kbz " KBZ_VERSION_SHORT "\n", stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "kbz: unexpected argument: %s\n",
                     qPrintable(kbz::platform::ShownPathOf(parser.positionalArguments().first())));
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kbz"));
    QApplication::setApplicationVersion(QStringLiteral(KBZ_VERSION_SHORT));

    if (parser.isSet(dirOption) && parser.isSet(documentsOption)) {
        std::fprintf(stderr, "kbz: --dir and --documents exclude each other\n");
        return 2;
    }
    QString dir = parser.isSet(dirOption) ? parser.value(dirOption) : QStringLiteral(".");
    if (parser.isSet(documentsOption)) {
        dir = kbz::platform::DocumentsFolder();
        if (dir.isEmpty()) {
            std::fprintf(stderr, "kbz: cannot find or make the documents folder\n");
            return 1;
        }
    }
    if (!IsFolder(dir)) {
        std::fprintf(stderr, "kbz: not a directory: %s\n", qPrintable(kbz::platform::ShownPathOf(dir)));
        return 2;
    }
    if (parser.isSet(pdfOption) && !QFileInfo(parser.value(pdfOption)).isDir()) {
        std::fprintf(stderr, "kbz: not a directory: %s\n", qPrintable(parser.value(pdfOption)));
        return 2;
    }

    kbz::platform::QtPlatform platform(AbsoluteFolder(dir), parser.value(driveAOption), parser.value(driveBOption));
    // Kept for the printer: when set, printouts become PDF files there.
    platform.printToPdfDirectory = parser.isSet(pdfOption) ? QDir(parser.value(pdfOption)).absolutePath() : QString();

    kbz::Session session;
    return ProgramRun::RunProgram(session, platform.platform());
}

int main(int argc, char **argv)
{
    return kbz::GuardedMain("kbz", [&] { return Main(argc, argv); });
}
