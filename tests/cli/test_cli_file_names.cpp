// A vessel whose file name is not UTF-8: "Måløy.kbz" in Latin-1 bytes, as a
// file copied from an older system is named. kbz-cli gets its arguments as
// bytes and reads a folder's names as bytes, and each command opens the file
// by those bytes; a name is shown with the bytes that are not UTF-8 written
// out ("M\xE5l\xF8y.kbz"), never dropped or turned into another name.

#include "cli/ProcessRun.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

const std::string kLatin1Name = "M\xE5l\xF8y.kbz";
const std::string kShownName = "M\\xE5l\\xF8y.kbz";
const char *kNow = "2024-05-02T09:30";

class CliFileNames : public testing::Test {
protected:
    void SetUp() override
    {
        // Made by kbz-cli itself, by the name's bytes: a demo vessel with its
        // history and its running-hour counters.
        const auto made = kbz::test::RunCliBytes({"demo", file, "--now", kNow});
        ASSERT_EQ(made.exit, 0) << made.err;
        struct stat st {};
        ASSERT_EQ(::lstat(file.c_str(), &st), 0) << "not made under its own bytes";
        ASSERT_EQ(::lstat((file + "-history").c_str(), &st), 0) << "no history beside it";
    }

    kbz::test::ScratchDir dir{"kbz-names"};
    std::string folder = dir.path().string();
    std::string file = folder + "/" + kLatin1Name;
};

TEST_F(CliFileNames, FleetListsTheFileByItsShownName)
{
    const auto plain = kbz::test::RunCliBytes({"fleet", folder, "--now", kNow});
    EXPECT_EQ(plain.exit, 0) << plain.err;
    EXPECT_NE(plain.out.find("\t" + kShownName + "\t"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find("cannot"), std::string::npos) << plain.out;

    const auto json = kbz::test::RunCliBytes({"fleet", folder, "--now", kNow, "--json"});
    EXPECT_EQ(json.exit, 0) << json.err;
    // The backslashes of the shown name, as JSON writes them.
    EXPECT_NE(json.out.find("\"file\": \"M\\\\xE5l\\\\xF8y.kbz\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"items\""), std::string::npos) << json.out;
}

// Every command that reads a vessel opens it by the bytes it was given.
TEST_F(CliFileNames, EveryCommandOpensTheFileByItsBytes)
{
    const struct {
        std::vector<std::string> args;
        const char *says; // on stdout
    } cases[] = {
        {{"check", file}, "Project: MV NORDIC STAR"},
        {{"status", file, "--now", kNow}, "overdue"},
        {{"tree", file, "--now", kNow, "--json"}, "\"items\""},
        {{"export", file, "--csv", "--now", kNow}, "M-Code"},
        {{"query-a", file, "--now", kNow, "--main", "1"}, ""},
        {{"query-b", file, "--from", "2000-01-01", "--to", "2030-01-01"}, ""},
        {{"history", file}, "maintenance"},
        {{"hours", file, "--now", kNow}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        const auto r = kbz::test::RunCliBytes(c.args);
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out.substr(0, 2000);
        EXPECT_EQ(r.err.find("cannot"), std::string::npos) << r.err;
    }
}

// A name that is there under no file is named in the message as it was
// given, its bytes written out.
TEST_F(CliFileNames, AMissingFileIsNamedWithItsBytesWrittenOut)
{
    const auto r = kbz::test::RunCliBytes({"check", folder + "/N\xE5.kbz"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("N\\xE5.kbz"), std::string::npos) << r.err;
    const auto fleet = kbz::test::RunCliBytes({"fleet", folder + "/\xE5-none"});
    EXPECT_EQ(fleet.exit, 1);
    EXPECT_NE(fleet.err.find("/\\xE5-none: no such directory"), std::string::npos) << fleet.err;
}

} // namespace
