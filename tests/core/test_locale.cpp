// Numbers in the files beside a database, in messages and in the boxes the
// crew types into are written and read with a point whatever the user's
// locale. Both programs run in it (the application object takes it from the
// environment), and a comma there must change neither a date kept to the
// last bit nor a typed "1.5".

#include "model/NumberText.h"
#include "model/RunningHours.h"
#include "store/PendingHistory.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kbz {
namespace {

class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A German locale of its own, made from the system's locale sources
        // (the machine may have none compiled).
        const std::string made = dir_.file("de_DE.UTF-8");
        const std::string command = "localedef -i de_DE -f UTF-8 '" + made + "' >/dev/null 2>&1";
        [[maybe_unused]] const int status = std::system(command.c_str());
        ASSERT_TRUE(std::filesystem::exists(made)) << "localedef (Debian package locales) made no locale";
        ::setenv("LOCPATH", dir_.path().c_str(), 1);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        ASSERT_EQ(std::string(text), "1,5") << "the locale writes a decimal comma";
    }
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }

private:
    test::ScratchDir dir_{"kbz-locale"};
};

TEST_F(CommaLocale, NumbersKeepTheirPoint)
{
    // A typed number.
    EXPECT_DOUBLE_EQ(LeadingNumber("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(LeadingNumber("2.5 months"), 2.5);

    // What an update found in an item, to the last bit, through the pending
    // and run files' line.
    PendingEntry pending;
    pending.run = "run-1";
    pending.entry.code = "E-A01-001";
    pending.entry.before = ItemBefore{45123.123456789012, 45001.5, 2, 4, "REMARK"};
    std::string line;
    WriteEntry(line, pending);
    EXPECT_EQ(line.find("45123,"), std::string::npos) << line;
    const auto read = ReadEntry(line.substr(0, line.find('\n')));
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->entry.before);
    EXPECT_EQ(read->entry.before->lastMaintenance, 45123.123456789012);
    EXPECT_EQ(read->entry.before->lastSurvey, 45001.5);

    // Hours in a message.
    HourCounter counter;
    counter.name = "D/G NO. 1";
    counter.start = 45000;
    counter.startValue = 100.5;
    EXPECT_EQ(HourRefusalText(counter, *CheckReading(counter, 45000, 99, 45001)),
              "D/G NO. 1: the hours are below the previous reading (100.5 h on 2023-03-15).");
}

} // namespace
} // namespace kbz
