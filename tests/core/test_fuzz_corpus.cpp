// The inputs the fuzzers found interesting, kept in tests/fuzz-corpus and run
// through the same checks as the fuzz targets (fuzz/FuzzChecks.h), so that a
// change to the loader or the restore meets them in every test run.

#include "../../fuzz/FuzzChecks.h"
#include "../../fuzz/JournalChecks.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Fixture {
    std::string name;
    std::string bytes;
};

std::vector<Fixture> Fixtures(const char *target)
{
    std::vector<Fixture> out;
    const fs::path dir = fs::path(KBZ_FUZZ_CORPUS) / target;
    for (const auto &entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        out.push_back({entry.path().filename().string(),
                       std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    std::sort(out.begin(), out.end(), [](const Fixture &a, const Fixture &b) { return a.name < b.name; });
    return out;
}

// Both kinds of outcome are present, or the corpus has lost its point.
void ExpectBothOutcomes(const std::vector<Fixture> &fixtures)
{
    const auto accepted = std::count_if(fixtures.begin(), fixtures.end(),
                                        [](const Fixture &f) { return kbz::ParseDatabase(f.bytes).ok(); });
    EXPECT_GT(accepted, 0);
    EXPECT_LT(static_cast<std::size_t>(accepted), fixtures.size());
}

} // namespace

TEST(FuzzCorpus, LoaderFixturesLoadSoundlyOrAreRefusedByRecord)
{
    const auto fixtures = Fixtures("loader");
    ASSERT_FALSE(fixtures.empty());
    for (const auto &f : fixtures)
        EXPECT_EQ(kbz::fuzz::CheckLoader(f.bytes), std::nullopt) << f.name;
    ExpectBothOutcomes(fixtures);
}

TEST(FuzzCorpus, RestoreFixturesReplaceTheModelWholeOrNotAtAll)
{
    const auto fixtures = Fixtures("restore");
    ASSERT_FALSE(fixtures.empty());
    const kbz::test::ScratchDir scratch("kbz-fuzz-corpus");
    const std::string path = scratch.file("vessel.kbz");
    for (const auto &f : fixtures)
        EXPECT_EQ(kbz::fuzz::CheckRestore(f.bytes, path), std::nullopt) << f.name;
    ExpectBothOutcomes(fixtures);
}

TEST(FuzzCorpus, RunFileFixturesAreReadWholeOrRefusedWithAReason)
{
    const auto fixtures = Fixtures("runfile");
    ASSERT_FALSE(fixtures.empty());
    std::size_t read = 0;
    for (const auto &f : fixtures) {
        EXPECT_EQ(kbz::fuzz::CheckRunFile(f.bytes), std::nullopt) << f.name;
        read += kbz::DecodeRun(f.bytes).ok();
    }
    EXPECT_GT(read, 0u);
    EXPECT_LT(read, fixtures.size());
}

TEST(FuzzCorpus, JournalFixturesAreReadWithoutAChangeAndKeepEveryEntryWhenWritten)
{
    const auto fixtures = Fixtures("journal");
    ASSERT_FALSE(fixtures.empty());
    const kbz::test::ScratchDir scratch("kbz-fuzz-corpus");
    const std::string dir = scratch.file("journal");
    ASSERT_TRUE(fs::create_directory(dir));
    std::size_t withEntries = 0;
    for (const auto &f : fixtures) {
        EXPECT_EQ(kbz::fuzz::CheckJournal(f.bytes, dir), std::nullopt) << f.name;
        kbz::fuzz::EmptyFolder(dir);
        const std::string path = dir + "/" + kbz::fuzz::kJournalVesselFile + "-history";
        kbz::fuzz::WriteWholeFile(path, f.bytes);
        const auto entries = kbz::fuzz::EntriesOf(path);
        withEntries += entries && !entries->empty();
    }
    // Journals read whole and journals refused are both among them.
    EXPECT_GT(withEntries, 0u);
    EXPECT_LT(withEntries, fixtures.size());
}

// The checks themselves catch what they are for: a model changed by a failed
// restore, or one whose counts differ from its arrays.
TEST(FuzzCorpus, ChecksSeeTheFaultsTheyGuardAgainst)
{
    using kbz::fuzz::CheckShape;
    using kbz::fuzz::SameModel;
    const auto target = kbz::fuzz::RestoreTarget();
    EXPECT_EQ(CheckShape(target), std::nullopt);

    auto renamed = target;
    renamed.MainGroups[0].SubGroups[0].Name = "OTHER";
    EXPECT_FALSE(SameModel(renamed, target));
    auto zero = target;
    zero.MainGroups[0].SubGroups[0].Items[0].LastSurvey = 0.0;
    auto negativeZero = target;
    negativeZero.MainGroups[0].SubGroups[0].Items[0].LastSurvey = -0.0;
    EXPECT_FALSE(SameModel(zero, negativeZero)); // == would call them equal

    auto uncounted = target;
    uncounted.MainGroups[0].SubGroups[0].Items.pop_back();
    EXPECT_NE(CheckShape(uncounted), std::nullopt);
    auto tooMany = target;
    tooMany.MainGroupCount = 27;
    tooMany.MainGroups.resize(27, target.MainGroups[0]);
    EXPECT_NE(CheckShape(tooMany), std::nullopt);
}
