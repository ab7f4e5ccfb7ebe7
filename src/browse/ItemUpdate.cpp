#include "browse/ItemUpdate.h"

#include "model/FixedText.h"

#include <cmath>
#include <cstdio>

namespace kbz {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a number at s[pos]: optional sign, digits, one decimal point. Returns
// the number of characters used (0 when no digit was found).
std::size_t ScanNumber(std::string_view s, std::size_t pos, double &value)
{
    std::size_t i = pos;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    double v = 0.0;
    bool anyDigit = false;
    while (i < s.size() && IsDigit(s[i])) {
        v = v * 10.0 + (s[i] - '0');
        anyDigit = true;
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        double scale = 0.1;
        while (i < s.size() && IsDigit(s[i])) {
            v += (s[i] - '0') * scale;
            scale /= 10.0;
            anyDigit = true;
            ++i;
        }
    }
    if (!anyDigit)
        return 0;
    value = negative ? -v : v;
    return i - pos;
}

std::string PlainDigits(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", value);
    return buf;
}

} // namespace

double RoundHalfEven(double value)
{
    return std::nearbyint(value);
}

double LeadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    double v = 0.0;
    return ScanNumber(text, i, v) ? v : 0.0;
}

std::optional<double> WholeNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    double v = 0.0;
    const std::size_t used = ScanNumber(text, i, v);
    if (used == 0)
        return std::nullopt;
    for (i += used; i < text.size(); ++i)
        if (!IsBlank(text[i]))
            return std::nullopt;
    return v;
}

std::optional<Date> ReadEnteredDate(const DateEntry &entry)
{
    const auto year = WholeNumber(entry.year);
    if (!year)
        return std::nullopt;
    const double y = RoundHalfEven(*year);
    const double d = RoundHalfEven(LeadingNumber(entry.day));
    // Compared as doubles first, so a huge entry cannot overflow an int.
    if (y < 100 || y > 9999 || d < 1 || d > 31)
        return std::nullopt;
    const int yi = static_cast<int>(y);
    const int di = static_cast<int>(d);
    if (!IsValidCivilDate(yi, entry.month, di))
        return std::nullopt;
    return DateSerial(yi, entry.month, di);
}

int ReadPostponeMonths(std::string_view text)
{
    const double v = RoundHalfEven(std::fabs(LeadingNumber(text)));
    return v > 1000.0 ? 1000 : static_cast<int>(v); // anything that large is refused alike
}

int ReadYearBox(std::string_view text)
{
    const double v = RoundHalfEven(std::fabs(LeadingNumber(text)));
    return v >= kFirstYear && v <= kLastYear ? static_cast<int>(v) : kFirstYear;
}

std::string ConfirmationText(UpdateType type, Date date, int months)
{
    const char *what = nullptr;
    switch (type) {
    case UpdateType::MaintenanceOnly:
        what = "maintenance";
        break;
    case UpdateType::SurveyOnly:
        what = "survey";
        break;
    case UpdateType::SurveyAndMaintenance:
        what = "survey and maintenance";
        break;
    case UpdateType::Postpone:
        return "Are you sure you want to postpone the maintenance of this item by " + std::to_string(months) +
               (months > 1 ? " months ?" : " month ?");
    case UpdateType::RemarkOnly:
        return {};
    }
    return std::string("Update last ") + what + " date to " + FormatDdMmmYyyy(date) + " ?";
}

UpdateDecision DecideUpdate(const UpdateEntry &entry, Date now)
{
    UpdateDecision out;
    const auto date = ReadEnteredDate(entry.date);
    if (!date) {
        out.message = kInvalidDate;
        return out;
    }
    out.date = *date;

    switch (entry.type) {
    case UpdateType::MaintenanceOnly:
    case UpdateType::SurveyOnly:
        // A whole date stands for midnight, so today passes and tomorrow is refused.
        if (*date > now) {
            out.message = entry.type == UpdateType::MaintenanceOnly ? kPostDatedMaintenance : kPostDatedSurvey;
            return out;
        }
        break;
    case UpdateType::Postpone: {
        const double read = RoundHalfEven(std::fabs(LeadingNumber(entry.postpone)));
        out.postponeBox = PlainDigits(read);
        out.months = ReadPostponeMonths(entry.postpone);
        if (out.months == 0) {
            out.message = kPostponeZero;
            return out;
        }
        if (out.months > kMaxPostponeMonths) {
            out.message = kPostponeTooLong;
            return out;
        }
        break;
    }
    case UpdateType::SurveyAndMaintenance:
    case UpdateType::RemarkOnly:
        break;
    }

    out.message = ConfirmationText(entry.type, out.date, out.months);
    out.kind = out.message.empty() ? UpdateDecision::Kind::Go : UpdateDecision::Kind::Ask;
    return out;
}

void ApplyUpdate(MaintenanceItem &item, UpdateType type, Date date, int months, std::string_view remarks)
{
    const Date day = WholeDay(date);
    switch (type) {
    case UpdateType::MaintenanceOnly:
        item.LastMaintenance = day;
        item.StatusFlag = 0;
        break;
    case UpdateType::SurveyOnly:
        item.LastSurvey = day;
        break;
    case UpdateType::SurveyAndMaintenance:
        item.LastMaintenance = day;
        item.LastSurvey = day;
        item.StatusFlag = 0;
        break;
    case UpdateType::Postpone:
        item.StatusFlag = 4;
        item.PostponeMonths = static_cast<std::uint8_t>(months < 0 ? 0 : months > 255 ? 255 : months);
        break;
    case UpdateType::RemarkOnly:
        break;
    }
    item.Remarks = TrimSpaces(remarks);
}

} // namespace kbz
