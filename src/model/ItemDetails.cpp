/*
 * Builds the texts of the browse screen's details panel for one item and stores the status code
 * that showing them implies. MakeItemDetails fills the value labels from the item's own fields.
 * When an hour limit is passed, it also adds the hour rows from HourDetailTexts, which reads that
 * limit's counter, interval, due hours and projected day. The due date and the status code are
 * computed with the same limit, so the rows agree with what StoreShownStatus writes into the item
 * for the same `now`.
 */
#include "model/ItemDetails.h"

#include "model/HourLimits.h"
#include "model/StatusRules.h"
#include "model/VesselHours.h"

namespace kbz {

std::string MaintIntervalText(int months)
{
    // Only a count above 1 takes the plural, so 0 and negative counts read "month".
    return std::to_string(months) + (months > 1 ? " months" : " month");
}

std::string SurveyIntervalText(int months)
{
    return std::to_string(months) + " months";
}

namespace {

std::string HoursText(double hours)
{
    // The unit is added here so that every hour row shows its figure the same way.
    return FormatHours(hours) + " h";
}

} // namespace

std::array<std::string, kHourDetailCount> HourDetailTexts(const MaintenanceItem &item, const HourLimit &hours, Date now)
{
    std::array<std::string, kHourDetailCount> t;
    // A limit without a counter leaves the counter name row empty.
    if (hours.counter)
        t[HourCounterName] = hours.counter->meter.name;
    t[HourInterval] = HoursText(hours.intervalHours);
    t[HoursAtLastJob] = HoursText(hours.hoursAtJob) + (hours.jobRecorded ? "" : " (estimated)");
    t[HoursNextDue] = HoursText(hours.due.dueHours);
    // The postponement follows the due hours as a second figure: due 16000 with 500 postponed
    // reads "16000 h, postponed to 16500 h".
    if (hours.postponeHours > 0.0)
        t[HoursNextDue] += ", postponed to " + HoursText(hours.due.dueHours + hours.postponeHours);
    if (hours.due.reached) {
        // How far over tells the engineer how late the job already is; a
        // figure that rounds to nothing is simply the due hours reached.
        const std::string over = FormatHours(-hours.due.remaining);
        t[HoursRemaining] =
            hours.due.remaining < 0.0 && over != "0" ? "None: " + over + " h over" : "None: due hours reached";
    } else if (hours.due.remaining <= 0.0)
        t[HoursRemaining] = "None (estimated)";
    else
        t[HoursRemaining] = HoursText(hours.due.remaining);
    // Without a day there is no rate to carry the due hours onto the calendar.
    if (!hours.day) {
        t[HoursDueDate] = "Not known: no running rate yet";
    } else {
        t[HoursDueDate] = FormatDdMmmYyyy(*hours.day);
        if (hours.due.reached) {
            t[HoursDueDate] += " (reached)";
        } else if (hours.due.estimate && hours.counter) {
            // The rate rests on readings that may no longer hold.
            const int days = static_cast<int>(WholeDay(now) - WholeDay(LatestPoint(hours.counter->meter).day));
            t[HoursDueDate] += " (estimate: no reading for " + std::to_string(days) + " days)";
        }
    }
    // HoursGovern makes the choice; this row only names it.
    t[HoursGovernText] = HoursGovern(item, &hours) ? "Running hours" : "Calendar";
    return t;
}

ItemDetails MakeItemDetails(const MaintenanceItem &item, Date now, const HourLimit *hours)
{
    ItemDetails d;
    d.dtls[0] = item.Description.trimmed();
    d.dtls[2] = item.MCode.trimmed();
    d.dtls[4] = IsTrue(item.DeckDept) ? "Deck" : "Engine";
    // For an item that is not surveyable, survey rows 6, 12, 13 and 18 stay empty strings.
    if (IsTrue(item.Surveyable)) {
        d.dtls[6] = item.SurveyCode.trimmed();
        d.dtls[12] = FormatDdMmmYyyy(item.LastSurvey);
        d.dtls[18] = SurveyIntervalText(item.SurveyInterval);
        d.dtls[13] = FormatDdMmmYyyy(SurveyDue(item));
    }
    d.dtls[14] = FormatDdMmmYyyy(item.LastMaintenance);
    // The hour limit goes in, so the date is whichever of calendar and hours comes first.
    d.dtls[15] = FormatDdMmmYyyy(MaintenanceDue(item, hours));
    d.statusCode = ItemStatusCode(item, now, hours);
    d.dtls[16] = StatusText(d.statusCode);
    d.dtls[17] = MaintIntervalText(item.MaintInterval);
    d.dtls[19] = item.Remarks.trimmed();
    if (hours) {
        // The months such an item keeps in the file only keep a reader of
        // the file alone from finding it due early.
        if (item.MaintInterval == kHoursOnlyMonths)
            d.dtls[17] = "By running hours only";
        d.byHours = true;
        // byHours is set only together with the hour rows, so a calendar-only item keeps all of
        // them empty.
        d.hours = HourDetailTexts(item, *hours, now);
    }
    return d;
}

int StoreShownStatus(MaintenanceItem &item, Date now, const HourLimit *hours)
{
    const int code = ItemStatusCode(item, now, hours);
    // The code is narrowed to the byte StatusFlag holds; the caller still gets the full int.
    item.StatusFlag = static_cast<std::uint8_t>(code);
    return code;
}

} // namespace kbz
