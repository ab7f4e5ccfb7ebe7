// Each kbz-cli command has a help of its own: "kbz-cli COMMAND --help" and
// "kbz-cli help COMMAND" print its usage line, what it does and the options
// it takes (and no others), much shorter than the whole help.

#include "cli/ProcessRun.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kbz::test::ProcessText;
using kbz::test::RunCliText;

struct CommandCase {
    const char *command;
    const char *usage; // the first line
    std::vector<const char *> takes;
    std::vector<const char *> refuses;
};

const CommandCase kCommands[] = {
    {"new",
     "Usage: kbz-cli new FILE --name NAME [--password PW]",
     {"--name NAME", "--password PW"},
     {"--now", "--json"}},
    {"demo", "Usage: kbz-cli demo FILE [--now T]", {"--now T"}, {"--json", "--name"}},
    {"check", "Usage: kbz-cli check FILE", {}, {"--now", "--json", "--csv"}},
    {"tree", "Usage: kbz-cli tree FILE [--now T] --json", {"--now T", "--json"}, {"--csv", "--pdf"}},
    {"status", "Usage: kbz-cli status FILE [--now T] [--json]", {"--now T", "--json"}, {"--csv", "--main"}},
    {"query-a",
     "Usage: kbz-cli query-a FILE [query options] [--json]",
     {"--main I", "--sub J", "--dept LIST", "--types LIST", "--period N", "--now T", "--json", "--pdf OUT"},
     {"--from", "--to", "--csv", "--code"}},
    {"query-b",
     "Usage: kbz-cli query-b FILE [query options] [--json]",
     {"--main I", "--sub J", "--dept LIST", "--types LIST", "--from D", "--to D", "--now T", "--json", "--pdf OUT"},
     {"--period", "--csv", "--code"}},
    {"listing",
     "Usage: kbz-cli listing FILE [--main I [--sub J]] [--dept LIST] [--now T] --pdf OUT",
     {"--main I", "--sub J", "--dept LIST", "--now T", "--pdf OUT"},
     {"--json", "--types"}},
    {"fleet", "Usage: kbz-cli fleet DIR [--now T] [--json]", {"--now T", "--json"}, {"--csv", "--main"}},
    {"export", "Usage: kbz-cli export FILE --csv [--raw] [--now T]", {"--csv", "--raw", "--now T"}, {"--json"}},
    {"history",
     "Usage: kbz-cli history FILE [--code M-CODE] [--from D] [--to D] [--json | --csv [--raw]]",
     {"--code M-CODE", "--from D", "--to D", "--json", "--csv", "--raw"},
     {"--now", "--pdf", "--main"}},
    {"hours",
     "Usage: kbz-cli hours FILE [--items] [--now T] [--json | --csv [--raw]] [--import CSV]",
     {"--items", "--import CSV", "--now T", "--json", "--csv", "--raw"},
     {"--pdf", "--main", "--code"}},
};

// Whether a line of the help's option list starts with this option.
bool ListsOption(const std::string &help, const std::string &option)
{
    return help.find("\n  " + option) != std::string::npos;
}

TEST(CliCommandHelp, EachCommandHasItsOwnHelp)
{
    const ProcessText whole = RunCliText({QStringLiteral("--help")});
    ASSERT_EQ(whole.exit, 0);
    for (const CommandCase &c : kCommands) {
        SCOPED_TRACE(c.command);
        const ProcessText r = RunCliText({QString::fromLatin1(c.command), QStringLiteral("--help")});
        ASSERT_EQ(r.exit, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.usage);
        // A line or two of what it does, then its options.
        const auto options = r.out.find("\nOptions:\n");
        ASSERT_NE(options, std::string::npos) << r.out;
        EXPECT_GT(options, r.out.find('\n') + 40) << r.out;
        for (const char *option : c.takes)
            EXPECT_TRUE(ListsOption(r.out, option)) << option << "\n" << r.out;
        for (const char *option : c.refuses)
            EXPECT_FALSE(ListsOption(r.out, option)) << option << "\n" << r.out;
        EXPECT_TRUE(ListsOption(r.out, "-h, --help")) << r.out;
        EXPECT_LT(r.out.size() * 2, whole.out.size());
        // The same help by the other way of asking, and after a file.
        EXPECT_EQ(RunCliText({QStringLiteral("help"), QString::fromLatin1(c.command)}).out, r.out);
        EXPECT_EQ(RunCliText({QString::fromLatin1(c.command), QStringLiteral("x.kbz"), QStringLiteral("-h")}).out,
                  r.out);
    }
}

// The usage line and the option list of a command's help come from one
// table: every option the usage line names is one the command lists, and
// every option it needs stands in the usage line outside brackets.
TEST(CliCommandHelp, TheUsageLineNamesTheOptionsTheCommandTakes)
{
    for (const CommandCase &c : kCommands) {
        SCOPED_TRACE(c.command);
        const std::string help = RunCliText({QString::fromLatin1(c.command), QStringLiteral("--help")}).out;
        const std::string usage = help.substr(0, help.find('\n'));
        for (std::size_t i = usage.find("--"); i != std::string::npos; i = usage.find("--", i + 2)) {
            const std::string option = usage.substr(i, usage.find_first_of(" ]|", i) - i);
            EXPECT_TRUE(ListsOption(help, option)) << option << "\n" << help;
        }
        std::size_t needed = 0;
        while ((needed = help.find(" (needed)", needed + 1)) != std::string::npos) {
            const std::size_t start = help.rfind("\n  --", needed) + 3;
            const std::string option = help.substr(start, help.find(' ', start) - start);
            const std::size_t at = usage.find(" " + option);
            ASSERT_NE(at, std::string::npos) << option;
            EXPECT_EQ(std::count(usage.begin(), usage.begin() + at, '['),
                      std::count(usage.begin(), usage.begin() + at, ']'))
                << option << " is needed but bracketed in " << usage;
        }
    }
}

TEST(CliCommandHelp, HelpWithoutACommandIsTheWholeText)
{
    const ProcessText whole = RunCliText({QStringLiteral("--help")});
    ASSERT_EQ(whole.exit, 0);
    for (const CommandCase &c : kCommands)
        EXPECT_NE(whole.out.find(std::string("\n  ") + c.command + ' '), std::string::npos) << c.command;
    EXPECT_EQ(RunCliText({QStringLiteral("help")}).out, whole.out);
}

TEST(CliCommandHelp, HelpForAnUnknownCommandIsBadUsage)
{
    for (const QStringList &args : {QStringList{QStringLiteral("nosuch"), QStringLiteral("--help")},
                                    QStringList{QStringLiteral("help"), QStringLiteral("nosuch")}}) {
        const ProcessText r = RunCliText(args);
        EXPECT_EQ(r.exit, 2);
        EXPECT_NE(r.err.find("unknown command \"nosuch\""), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

} // namespace
