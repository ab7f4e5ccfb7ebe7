#pragma once
// Dates as the database stores them: days since 30 December 1899 in a double,
// the fraction being the time of day. Every function here is total: a value
// outside years 100 to 9999 (or not a number at all, as a damaged file may
// hold) is clamped into that range first, so no caller meets undefined
// behaviour on hostile input.

#include <optional>
#include <string>
#include <string_view>

namespace kbz {

using Date = double;

struct CivilDate {
    int year = 1899;
    int month = 12;
    int day = 30;
    friend bool operator==(const CivilDate &, const CivilDate &) = default;
};

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

constexpr Date kMinDate = -657434.0; // 1 January 100
constexpr Date kMaxDate = 2958465.0; // 31 December 9999

// The years the screens' year boxes and their spinners give.
constexpr int kFirstYear = 1990;
constexpr int kLastYear = 2999;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidCivilDate(int year, int month, int day);

// Whole-day serial of a calendar date (the date must be valid).
Date DateSerial(int year, int month, int day);
Date DateSerial(const CivilDate &c);
// The calendar date of the day a serial falls in.
CivilDate ToCivil(Date serial);
// The time of day of a serial, to the nearest second.
TimeOfDay ToTimeOfDay(Date serial);
// A serial with a time of day.
Date DateTimeSerial(int year, int month, int day, int hour, int minute, int second);
// The whole day of a serial (its midnight).
Date WholeDay(Date serial);

// Adds whole calendar months; the day of the month is kept, or clamped to the
// last day of the resulting month. Adding 0 months returns the date unchanged.
Date AddMonths(Date date, int months);

// The computer's clock: the current local date and time, to the second.
// Screens take "now" from their platform clock instead, so tests can fix it.
Date LocalNow();

// 0 = Sunday ... 6 = Saturday.
int Weekday(Date serial);

const char *MonthName(int month);      // "January"
const char *MonthShortName(int month); // "Jan"
const char *WeekdayName(int weekday);  // "Sunday"

std::string FormatDdMmmYyyy(Date d);  // "17 Jul 1998"
std::string FormatDdMmmmYyyy(Date d); // "17 July 1998"
std::string FormatDdMmYyyy(Date d);   // "17/07/1998"
std::string FormatLongDate(Date d);   // "Friday, 17 July 1998"
std::string FormatIsoDate(Date d);    // "1998-07-17"
std::string FormatHhmm(Date t);       // "1432"
std::string FormatHhMmSs(Date t);     // "14:32:05"

// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS".
std::optional<Date> ParseIsoDateTime(std::string_view text);
// "YYYY-MM-DD" only.
std::optional<Date> ParseIsoDate(std::string_view text);

} // namespace kbz
