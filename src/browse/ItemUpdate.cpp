/*
 * Turns what the update screen holds into a decision, and a confirmed decision into writes.
 * DecideUpdate reads the date, applies the test of the update type, checks the hours box against
 * the item's counter when the item goes by running hours, and ends with the confirmation question;
 * an empty question means Go. CompleteUpdate then copies the item, lets ApplyUpdate write it and
 * UpdateHistoryEntry describe it. For an item by running hours it adds the hour side, changes the
 * run's hours through ApplyHourEntry and recomputes the due dates by the hour limits. The due date
 * before is taken before anything is written, since both the item and the hours change afterwards.
 */
#include "browse/ItemUpdate.h"

#include "browse/BrowseTree.h"
#include "model/EntryCorrection.h"
#include "model/FixedText.h"
#include "model/HourLimits.h"
#include "model/HoursChanges.h"
#include "model/NumberText.h"
#include "model/StatusRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kbz {

namespace {

// "%.0f" prints the whole number without an exponent or decimals, so 1e6 shows as "1000000" in the
// postpone box.
std::string PlainDigits(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", value);
    return buf;
}

} // namespace

// Only the year box can fail to read; the day box goes through LeadingNumber and is refused only
// by the range test. For example, day "31", month 2 and year "2024" pass the ranges, but
// IsValidCivilDate refuses them. The month is not range-checked here; IsValidCivilDate is the only
// test it gets.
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
    // The sign is dropped, so "-3" reads as 3, and halves go to even, so "2.5" reads 2 and "3.5"
    // reads 4.
    const double v = RoundHalfEven(std::fabs(LeadingNumber(text)));
    // The cap keeps the cast within an int, and because 1000 is above kMaxPostponeMonths,
    // DecideUpdate still refuses the value as too long.
    return v > 1000.0 ? 1000 : static_cast<int>(v); // anything that large is refused alike
}

std::string ConfirmationText(UpdateType type, Date date, int months, double postponeHours)
{
    // `what` stays null only for Postpone and RemarkOnly, and both return before it is used.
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
        // Gives "month" for 1 and "months" for any other count. With 3 months and 120 hours, the
        // text ends "by 3 months (and its hour due by ", then FormatHours of 120, then " h) ?".
        return "Are you sure you want to postpone the maintenance of this item by " + std::to_string(months) +
               (months > 1 ? " months" : " month") +
               (postponeHours > 0.0 ? " (and its hour due by " + FormatHours(postponeHours) + " h)" : "") + " ?";
    case UpdateType::RemarkOnly:
        // The empty text is what makes DecideUpdate choose Kind::Go, so an update of the remark
        // only asks no question.
        return {};
    }
    return std::string("Update last ") + what + " date to " + FormatDdMmmYyyy(date) + " ?";
}

const Counter *JobCounter(const VesselHours &hours, ItemPos pos)
{
    // An item with a counter but no hour interval is treated as going by the calendar alone.
    return hours.intervalHoursAt(pos) > 0 ? hours.counterFor(pos) : nullptr;
}

std::string HoursOnDayText(const HourCounter &counter, Date day)
{
    const auto total = TotalOn(counter, WholeDay(day));
    // Empty when TotalOn gives no total for that day.
    return total ? FormatHours(*total) : std::string();
}

std::string HoursOnDayNote(const HourCounter &counter, Date day)
{
    day = WholeDay(day);
    if (day < WholeDay(counter.start))
        return "The date is before the counter's start (" + FormatDdMmmYyyy(counter.start) + ")";
    const std::vector<HourPoint> points = Timeline(counter);
    // front() needs Timeline to give at least one point. `before` ends as the last point on or
    // before the day and `after` as the first point after it.
    const HourPoint *before = &points.front();
    const HourPoint *after = nullptr;
    for (const HourPoint &p : points) {
        if (WholeDay(p.day) <= day)
            before = &p;
        else if (!after)
            after = &p;
    }
    if (WholeDay(before->day) == day)
        return "As the counter stood that day";
    if (after)
        return "Between the readings of " + FormatDdMmmYyyy(before->day) + " and " + FormatDdMmmYyyy(after->day);
    const auto rate = AverageRate(counter);
    if (!rate)
        return "The latest reading (" + FormatDdMmmYyyy(before->day) + "): no running rate yet";
    return "Estimated from the latest reading (" + FormatDdMmmYyyy(before->day) + ") at " + FormatHours(*rate) +
           " h a day";
}

// Here points of the day itself are neither before nor after; only the first point, the start, can
// bind on its own day. Example with 24 h a day: point 1000 h on day 10, job on day 12 with 1049 h:
// 49 > 24 × 2 gives TooFast; 1040 h passes. A later point of 1100 h on day 15 then fits, since 60
// ≤ 24 × 3.
std::optional<HourCheck> CheckHoursAtCompletion(const HourCounter &counter, Date day, double total)
{
    day = WholeDay(day);
    if (day < WholeDay(counter.start))
        return HourCheck{HourRefusal::BeforeStart, {counter.start, counter.startValue}};
    const std::vector<HourPoint> points = Timeline(counter);
    // The start binds on its own day too: nothing ran before it.
    const HourPoint *before = &points.front();
    const HourPoint *after = nullptr;
    for (const HourPoint &p : points) {
        const Date d = WholeDay(p.day);
        if (d < day)
            before = &p;
        else if (d > day && !after)
            after = &p;
    }
    if (total < before->total)
        return HourCheck{HourRefusal::BelowPrevious, *before};
    // max(1.0, …) gives a job on the start's own day a full day of 24 h instead of none.
    if (total - before->total > kHoursPerDay * std::max(1.0, day - WholeDay(before->day)))
        return HourCheck{HourRefusal::TooFast, *before};
    if (after && (after->total < total || after->total - total > kHoursPerDay * (WholeDay(after->day) - day)))
        return HourCheck{HourRefusal::DoesNotFit, *after};
    return std::nullopt;
}

UpdateDecision DecideUpdate(const UpdateEntry &entry, Date now)
{
    // kind starts as Refuse, so every early return below is a refusal.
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
        // Set before the month tests, so the screen shows the value it read even when the number
        // is refused. For example, "-2.5" shows "2" and gives 2 months.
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

    // The hour side is used only when the screen supplied one and the item has an hour interval.
    const Counter *counter = entry.hours ? JobCounter(*entry.hours->hours, entry.hours->pos) : nullptr;
    if (counter) {
        switch (entry.type) {
        case UpdateType::MaintenanceOnly:
        case UpdateType::SurveyAndMaintenance: {
            // A date before the counter's start is said as such, whatever the box holds.
            const auto typed = ParseHours(entry.hours->box);
            // An empty or unreadable box is checked as 0 so that a date before the counter's start
            // is still reported. Any other refusal of an empty box gives kBadHoursAtCompletion
            // instead.
            const auto refused = CheckHoursAtCompletion(counter->meter, out.date, typed.value_or(0.0));
            if (refused && (typed || refused->refusal == HourRefusal::BeforeStart)) {
                out.message = HourRefusalText(counter->meter, *refused);
                return out;
            }
            if (!typed) {
                out.message = kBadHoursAtCompletion;
                return out;
            }
            out.hours = *typed;
            break;
        }
        case UpdateType::Postpone:
            // A postponement computes the hours it defers the hour due by from the months read
            // above.
            out.postponeHours = PostponementHours(*entry.hours->hours, entry.hours->pos, out.months, now);
            break;
        case UpdateType::SurveyOnly:
        case UpdateType::RemarkOnly:
            break;
        }
    }

    out.message = ConfirmationText(entry.type, out.date, out.months, out.postponeHours);
    // The text is built from the decided date, months and hours, so it always matches what
    // CompleteUpdate will write.
    out.kind = out.message.empty() ? UpdateDecision::Kind::Go : UpdateDecision::Kind::Ask;
    return out;
}

void ApplyUpdate(MaintenanceItem &item, UpdateType type, Date date, int months, std::string_view remarks)
{
    const Date day = WholeDay(date);
    switch (type) {
    case UpdateType::MaintenanceOnly:
        item.LastMaintenance = day;
        // The numbers written to StatusFlag here and for a postponement are left as the code gives
        // them.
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
        // Clamped to the field's 0 to 255 range. DecideUpdate already limits the months to 1 to
        // 60.
        item.PostponeMonths = static_cast<std::uint8_t>(months < 0 ? 0 : months > 255 ? 255 : months);
        break;
    case UpdateType::RemarkOnly:
        break;
    }
    // The remark is written for every update type, not only for "Update remark only".
    item.Remarks = TrimSpaces(remarks);
}

std::optional<HistoryEntry> UpdateHistoryEntry(const MaintenanceItem &before, const MaintenanceItem &after,
                                               UpdateType type, Date date, Date now, const Author &signer)
{
    // The initial value is overwritten in every case of the switch.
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
    Sign(e, signer);
    e.postponeMonths = IsPostponed(after) ? after.PostponeMonths : 0;
    // The entry keeps the item's earlier state so that it can be taken back.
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
        // Only a survey records its interval; the maintenance cases rely on what HistoryEntryFor
        // filled in.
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

std::optional<HistoryEntry> CompleteUpdate(VesselDatabase &db, VesselHours &hours, ItemPos pos,
                                           const UpdateDecision &decision, UpdateType type, std::string_view remarks,
                                           Date now, const Author &signer)
{
    // A position with no item writes nothing and makes no entry.
    MaintenanceItem *item = ItemAt(db, ItemPosition{pos.mainGroup, pos.subGroup, pos.item});
    if (!item)
        return std::nullopt;
    const Counter *counter = JobCounter(hours, pos);
    const MaintenanceItem before = *item;
    // Taken before ApplyUpdate and ApplyHourEntry, with the hour limit as the hours then stand.
    // After them it would give the new due date.
    Date dueBefore = 0.0;
    if (counter) {
        const auto limit = HourLimitOf(db, hours, pos, now);
        dueBefore = MaintenanceDueAfterPostponement(before, limit ? &*limit : nullptr);
    }
    ApplyUpdate(*item, type, decision.date, decision.months, remarks);
    std::optional<HistoryEntry> e = UpdateHistoryEntry(before, *item, type, decision.date, now, signer);
    if (!e || !counter)
        return e;

    // Read before ApplyHourEntry changes the item's hours, so the entry's before state holds the
    // old job hours and postponement hours.
    const ItemHours &had = *hours.itemAt(pos);
    e->before->hoursAtJob = had.hoursAtJob;
    e->before->postponeHours = had.postponeHours;
    switch (type) {
    case UpdateType::MaintenanceOnly:
    case UpdateType::SurveyAndMaintenance:
        if (!decision.hours)
            return e;
        e->hours = decision.hours;
        e->counter = counter->id;
        break;
    case UpdateType::Postpone:
        e->postponeHours = decision.postponeHours;
        e->counter = counter->id;
        break;
    case UpdateType::SurveyOnly:
    case UpdateType::RemarkOnly:
        return e;
    }
    // The run's hours change as the journal's replay of the entry will.
    ApplyHourEntry(hours, *e, pos);
    // Both due dates replace the calendar-only ones set by UpdateHistoryEntry with ones that take
    // the hour limit into account.
    e->previousDue = dueBefore;
    const auto limit = HourLimitOf(db, hours, pos, now);
    e->newDue = MaintenanceDueAfterPostponement(*item, limit ? &*limit : nullptr);
    return e;
}

} // namespace kbz
