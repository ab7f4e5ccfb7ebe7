/*
 * Converts between civil dates and serial dates. A serial date is a double whose whole part counts
 * days from 30 December 1899 and whose fraction is the time of day. DaysFromCivil and
 * CivilFromDays work in days since 1 January 1970, and kSerialEpochOffset shifts between that
 * count and the serial count. Incoming serials pass through Clamp before they are split, so NaN
 * and out-of-range values still give a date. The formatters build on ToCivil and ToTimeOfDay, and
 * the parsers accept only fixed-width ISO text.
 */
#include "model/Dates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace kbz {

namespace {

// Days since 1 January 1970 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // Counting years from March puts 29 February at the end of a year, so the leap day never
    // disturbs the day-of-year formula. An era is a 400-year block of 146097 days, floored for
    // negative years.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

CivilDate CivilFromDays(long long z)
{
    // Works in reverse: day 0 is moved to 1 March of year 0 and split into 400-year eras, then the
    // year of the era, the March-based day of the year and the month are recovered. January and
    // February belong to the next civil year, hence y + (m <= 2).
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

constexpr long long kSerialEpochOffset = 25569; // 30 Dec 1899 is 25569 days before 1 Jan 1970

Date Clamp(Date d)
{
    if (std::isnan(d))
        return 0.0;
    if (d < kMinDate)
        return kMinDate;
    // The upper bound keeps the last day's time just under midnight, so floor still gives the last
    // valid day.
    if (d > kMaxDate + 0.99999)
        return kMaxDate + 0.99999;
    return d;
}

std::string Two(int v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string Four(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", v);
    return buf;
}

bool Digits(std::string_view s, int &out)
{
    if (s.empty())
        return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        // There is no length check; callers here pass at most four digits, so the value cannot
        // overflow.
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

const char *const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char *const kMonthsShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

} // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidCivilDate(int year, int month, int day)
{
    // Years from 100 to 9999 only, the same range that AddMonths clamps to.
    return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

Date DateSerial(int year, int month, int day)
{
    // For example, 1 January 1970 gives 0 + 25569 = 25569. Month and day are not checked here.
    return static_cast<Date>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                             kSerialEpochOffset);
}

Date DateSerial(const CivilDate &c)
{
    return DateSerial(c.year, c.month, c.day);
}

CivilDate ToCivil(Date serial)
{
    const auto days = static_cast<long long>(std::floor(Clamp(serial)));
    return CivilFromDays(days - kSerialEpochOffset);
}

TimeOfDay ToTimeOfDay(Date serial)
{
    const Date d = Clamp(serial);
    // Rounding to the nearest second can reach 86400: 0.999999 of a day is 86399.91 s, which
    // rounds to 86400. That is held at 86399, so the time stays 23:59:59 on the same day.
    long long secs = std::llround((d - std::floor(d)) * 86400.0);
    if (secs >= 86400)
        secs = 86399;
    return {static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60)};
}

Date DateTimeSerial(int year, int month, int day, int hour, int minute, int second)
{
    return DateSerial(year, month, day) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

Date WholeDay(Date serial)
{
    return std::floor(Clamp(serial));
}

Date AddMonths(Date date, int months)
{
    if (months == 0)
        return date;
    const CivilDate c = ToCivil(date);
    // Months are counted as one running index, so carries across years need no special case. For
    // example, 31 January 2024 plus 1 gives index 24289, which is year 2024, month 2, and the day
    // is cut to 29.
    long long index = static_cast<long long>(c.year) * 12 + (c.month - 1) + months;
    int year = static_cast<int>(index / 12);
    int month = static_cast<int>(index % 12) + 1;
    // Any index before January of year 100, negative ones included, is held there, so the
    // truncating division above never affects it.
    if (index < 100 * 12) {
        year = 100;
        month = 1;
    } else if (year > 9999) {
        year = 9999;
        month = 12;
    }
    const int day = std::min(c.day, DaysInMonth(year, month));
    // The time of day is carried over unchanged.
    const Date fraction = Clamp(date) - std::floor(Clamp(date));
    return DateSerial(year, month, day) + fraction;
}

Date LocalNow()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // A leap second (tm_sec 60) is held at 59.
    return DateTimeSerial(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          std::min(local.tm_sec, 59));
}

int Weekday(Date serial)
{
    // 30 December 1899 was a Saturday.
    const auto days = static_cast<long long>(std::floor(Clamp(serial)));
    // Day 0 gives (0 + 6) % 7 = 6, which is Saturday in kWeekdays; the second modulo keeps results
    // for a negative day count within 0 to 6.
    return static_cast<int>(((days + 6) % 7 + 7) % 7);
}

const char *MonthName(int month)
{
    return month >= 1 && month <= 12 ? kMonths[month - 1] : "";
}
const char *MonthShortName(int month)
{
    return month >= 1 && month <= 12 ? kMonthsShort[month - 1] : "";
}
const char *WeekdayName(int weekday)
{
    return weekday >= 0 && weekday <= 6 ? kWeekdays[weekday] : "";
}

std::string FormatDdMmmYyyy(Date d)
{
    const CivilDate c = ToCivil(d);
    return Two(c.day) + " " + MonthShortName(c.month) + " " + Four(c.year);
}

std::string FormatDdMmmmYyyy(Date d)
{
    const CivilDate c = ToCivil(d);
    return Two(c.day) + " " + MonthName(c.month) + " " + Four(c.year);
}

std::string FormatDdMmYyyy(Date d)
{
    const CivilDate c = ToCivil(d);
    return Two(c.day) + "/" + Two(c.month) + "/" + Four(c.year);
}

std::string FormatLongDate(Date d)
{
    return std::string(WeekdayName(Weekday(d))) + ", " + FormatDdMmmmYyyy(d);
}

std::string FormatIsoDate(Date d)
{
    const CivilDate c = ToCivil(d);
    return Four(c.year) + "-" + Two(c.month) + "-" + Two(c.day);
}

std::string FormatHhmm(Date t)
{
    const TimeOfDay tod = ToTimeOfDay(t);
    return Two(tod.hour) + Two(tod.minute);
}

std::string FormatHhMmSs(Date t)
{
    const TimeOfDay tod = ToTimeOfDay(t);
    return Two(tod.hour) + ":" + Two(tod.minute) + ":" + Two(tod.second);
}

std::optional<Date> ParseIsoDate(std::string_view text)
{
    int y = 0, m = 0, d = 0;
    // Only exactly YYYY-MM-DD is accepted, so 2024-2-1 or a date with trailing text is refused.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !Digits(text.substr(0, 4), y) ||
        !Digits(text.substr(5, 2), m) || !Digits(text.substr(8, 2), d) || !IsValidCivilDate(y, m, d))
        return std::nullopt;
    return DateSerial(y, m, d);
}

std::optional<Date> ParseIsoDateTime(std::string_view text)
{
    if (text.size() == 10)
        return ParseIsoDate(text);
    if (text.size() != 16 && text.size() != 19)
        return std::nullopt;
    const auto day = ParseIsoDate(text.substr(0, 10));
    int h = 0, mi = 0, s = 0;
    // The date and time may be separated by T or a space; seconds are optional and default to 0.
    if (!day || (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || !Digits(text.substr(11, 2), h) ||
        !Digits(text.substr(14, 2), mi))
        return std::nullopt;
    if (text.size() == 19 && (text[16] != ':' || !Digits(text.substr(17, 2), s)))
        return std::nullopt;
    if (h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return *day + (h * 3600 + mi * 60 + s) / 86400.0;
}

} // namespace kbz
