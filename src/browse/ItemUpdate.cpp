#include "browse/ItemUpdate.h"

#include "model/FixedText.h"
#include "model/NumberText.h"
#include "model/StatusRules.h"

#include <cmath>
#include <cstdio>

namespace kbz {

namespace {

std::string PlainDigits(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", value);
    return buf;
}

} // namespace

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

namespace {

// When maintenance falls due: a postponement moves it on by its months.
Date MaintenanceDueAfterPostponement(const MaintenanceItem &item)
{
    const Date due = MaintenanceDue(item);
    return IsPostponed(item) ? AddMonths(due, item.PostponeMonths) : due;
}

} // namespace

std::optional<HistoryEntry> UpdateHistoryEntry(const MaintenanceItem &before, const MaintenanceItem &after,
                                               UpdateType type, Date date, Date now, const UpdateSigner &signer)
{
    HistoryAction action = HistoryAction::MaintenanceDone;
    switch (type) {
    case UpdateType::MaintenanceOnly:
        action = HistoryAction::MaintenanceDone;
        break;
    case UpdateType::SurveyOnly:
        action = HistoryAction::SurveyDone;
        break;
    case UpdateType::SurveyAndMaintenance:
        action = HistoryAction::BothDone;
        break;
    case UpdateType::Postpone:
        action = HistoryAction::Postponed;
        break;
    case UpdateType::RemarkOnly:
        if (before.Remarks == after.Remarks)
            return std::nullopt;
        action = HistoryAction::RemarkChanged;
        break;
    }
    HistoryEntry e = HistoryEntryFor(after, action, now);
    e.systemUser = signer.systemUser;
    e.doneBy = signer.doneBy;
    e.postponeMonths = IsPostponed(after) ? after.PostponeMonths : 0;
    e.before = ItemBeforeOf(before);
    switch (type) {
    case UpdateType::MaintenanceOnly:
    case UpdateType::SurveyAndMaintenance:
        e.dateDone = WholeDay(date);
        e.previousDue = MaintenanceDueAfterPostponement(before);
        e.newDue = MaintenanceDueAfterPostponement(after);
        break;
    case UpdateType::SurveyOnly:
        e.dateDone = WholeDay(date);
        e.previousDue = SurveyDue(before);
        e.newDue = SurveyDue(after);
        e.intervalMonths = after.SurveyInterval;
        break;
    case UpdateType::Postpone:
        e.previousDue = MaintenanceDueAfterPostponement(before);
        e.newDue = MaintenanceDueAfterPostponement(after);
        break;
    case UpdateType::RemarkOnly:
        break;
    }
    return e;
}

} // namespace kbz
