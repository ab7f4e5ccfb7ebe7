// Loading the largest database the file can describe (32,767 items): the
// loading screen, with its progress display and event pumping, against the
// core loader alone. The screen should cost at most half as much again.

#include "app/frmSplash.h"
#include "platform/QtPlatform.h"
#include "store/DatabaseFile.h"
#include "store/Session.h"
#include "support/Builders.h"
#include "support/QtScratchDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

struct LargeFile {
    kbz::test::QtScratchDir dir;
    std::string path;
    explicit LargeFile(int items)
    {
        kbz::VesselDatabase db = kbz::test::MakeLargeDb(items);
        const std::string bytes = kbz::SerializeDatabase(db);
        const QString p = QDir(dir.path()).filePath(QStringLiteral("large.kbz"));
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
            std::abort();
        path = QFile::encodeName(p).toStdString();
    }
};

// One file per size, made once.
const std::string &DatabasePath(int items)
{
    static std::map<int, std::unique_ptr<LargeFile>> files;
    auto &file = files[items];
    if (!file)
        file = std::make_unique<LargeFile>(items);
    return file->path;
}

void OpenForRun(kbz::Session &session, benchmark::State &state)
{
    auto file = kbz::DatabaseFile::Open(DatabasePath(static_cast<int>(state.range(0))));
    if (!file) {
        state.SkipWithError("cannot open the test database");
        return;
    }
    auto header = file->readHeader();
    if (!header) {
        state.SkipWithError("cannot read the header");
        return;
    }
    session.file = std::move(*file);
    session.db.ProjectName = header->ProjectName;
    session.db.Password = header->Password;
    session.DatabaseFileName = "large.kbz";
}

void BM_CoreLoader(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        kbz::Session session;
        OpenForRun(session, state);
        const kbz::DatabaseHeader header{session.db.ProjectName, session.db.Password};
        state.ResumeTiming();
        auto db = session.file.load(header);
        if (!db || db->TotalItems != state.range(0))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(db);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// LoadData as the run calls it: the screen is shown, paints, and loads once
// it is active, drawing and pumping as it goes.
void BM_SplashLoadData(benchmark::State &state)
{
    kbz::platform::QtPlatform qt(QDir::tempPath(), QString(), QString());
    const kbz::platform::Platform platform = qt.platform();
    for (auto _ : state) {
        state.PauseTiming();
        kbz::Session session;
        OpenForRun(session, state);
        frmSplash splash(session, platform);
        state.ResumeTiming();
        splash.show();
        while (session.db.TotalItems == 0 && !splash.loadFailed())
            QCoreApplication::processEvents();
        if (splash.loadFailed() || session.db.TotalItems != state.range(0))
            state.SkipWithError("LoadData failed");
        state.PauseTiming();
        splash.hide();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// 32,767 items is the comparison that matters; 1 item shows the screen's
// fixed cost (showing and painting it once).
BENCHMARK(BM_CoreLoader)->Arg(1)->Arg(kbz::kMaxTotalItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplashLoadData)->Arg(1)->Arg(kbz::kMaxTotalItems)->Unit(benchmark::kMillisecond);
