// Every box that takes a number reads it through these rules, so one table
// holds them for the update screen, the edit screens and the queries alike.

#include "model/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace kbz;

TEST(NumberText, ReadsTheNumberAtTheStartAndTheWholeText)
{
    struct Case {
        const char *text;
        double leading;
        std::optional<double> whole;
    };
    const Case cases[] = {
        {"", 0, std::nullopt},
        {"abc", 0, std::nullopt},
        {"-", 0, std::nullopt},
        {".", 0, std::nullopt},
        {"12", 12, 12},
        {" 12 ", 12, 12},
        {"\t+7", 7, 7},
        {"12a", 12, std::nullopt},
        {"  -7.25kg", -7.25, std::nullopt},
        {".5", 0.5, 0.5},
        {"5.", 5, 5},
        {"1.2.3", 1.2, std::nullopt},
        {"1 2", 1, std::nullopt},
        {"0.1", 0.1, 0.1}, // exactly the double 0.1, not a sum of tenths
        {"1e3", 1, std::nullopt},
        {"-0", 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LeadingNumber(c.text), c.leading) << '"' << c.text << '"';
        EXPECT_EQ(WholeNumber(c.text), c.whole) << '"' << c.text << '"';
    }
}

TEST(NumberText, ScanReportsHowMuchItUsedAndLeavesTheValueAloneOnNoDigit)
{
    double v = 42;
    EXPECT_EQ(ScanNumber("x-3.5y", 1, v), 4u);
    EXPECT_EQ(v, -3.5);
    v = 42;
    EXPECT_EQ(ScanNumber("+.", 0, v), 0u);
    EXPECT_EQ(v, 42);
}

TEST(NumberText, RoundsHalvesToTheEvenNeighbour)
{
    const std::pair<double, double> cases[] = {
        {0.5, 0},  {1.5, 2},   {2.5, 2},   {3.5, 4},           {2.49, 2}, {2.51, 3},
        {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {1e15 + 0.5, 1e15}, {7, 7},
    };
    for (const auto &[value, rounded] : cases)
        EXPECT_EQ(RoundHalfEven(value), rounded) << value;
}
