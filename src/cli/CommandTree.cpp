// kbz-cli tree: the whole database with each item's due dates and status.

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "exchange/JsonWriter.h"

#include "exchange/HoursReport.h"
#include "model/StatusRules.h"

namespace kbz::cli {

namespace {

// An item by running hours: its hour limit, after the calendar's fields.
void WriteHourLimit(JsonWriter &json, const MaintenanceItem &item, const HourLimit &limit)
{
    // The interval is written as a plain number. The hour figures go through HoursText first and
    // are written with numberText.
    json.key("interval_hours");
    json.number(limit.intervalHours);
    json.key("hours_at_job");
    json.numberText(HoursText(limit.hoursAtJob));
    json.key("due_hours");
    json.numberText(HoursText(limit.due.dueHours));
    json.key("hours_remaining");
    json.numberText(HoursText(limit.due.remaining));
    json.key("hour_due_date");
    // The key is always present, with null when the limit has no day.
    if (limit.day)
        json.string(FormatIsoDate(*limit.day));
    else
        json.null();
    // This tells whether the hour limit or the calendar decides the item's maintenance due date.
    json.key("hours_govern");
    json.boolean(HoursGovern(item, &limit));
}

// The due date and status by whichever comes first for an item by running
// hours (limit), by the calendar for every other.
void WriteItem(JsonWriter &json, const MaintenanceItem &item, Date now, const HourLimit *limit)
{
    const bool surveyable = IsTrue(item.Surveyable);
    // The code is worked out once, so status_code and status_text always describe the same status.
    const int code = ItemStatusCode(item, now, limit);

    json.beginObject();
    json.key("mcode");
    json.string(Shown(item.MCode));
    json.key("survey_code");
    json.string(Shown(item.SurveyCode));
    json.key("description");
    json.string(Shown(item.Description));
    json.key("remarks");
    json.string(Shown(item.Remarks));
    json.key("last_maintenance");
    json.string(FormatIsoDate(item.LastMaintenance));
    json.key("last_survey");
    json.string(FormatIsoDate(item.LastSurvey));
    json.key("surveyable");
    json.boolean(surveyable);
    json.key("deck");
    json.boolean(IsTrue(item.DeckDept));
    json.key("survey_interval");
    json.number(item.SurveyInterval);
    json.key("maint_interval");
    json.number(item.MaintInterval);
    json.key("postpone_months");
    json.number(item.PostponeMonths);
    json.key("status_flag");
    json.number(item.StatusFlag);
    json.key("maintenance_due");
    // Maintenance due takes the hour limit into account, so for an item by running hours it is
    // whichever date comes first. Survey due is by the calendar alone, and is null for an item
    // that is not surveyable.
    json.string(FormatIsoDate(MaintenanceDue(item, limit)));
    json.key("survey_due");
    if (surveyable)
        json.string(FormatIsoDate(SurveyDue(item)));
    else
        json.null();
    json.key("status_code");
    json.number(code);
    json.key("status_text");
    json.string(StatusText(code));
    json.key("tree_icon");
    json.number(TreeIcon(item, now, limit));
    // Only items with a limit get the hour keys, so the object of a calendar item has none of them
    // at all.
    if (limit)
        WriteHourLimit(json, item, *limit);
    json.endObject();
}

} // namespace

int RunTree(const Invocation &call)
{
    const auto vessel = LoadVessel(call.file, call.now);
    if (!vessel)
        return ExitFile;
    const VesselDatabase &db = vessel->db;
    const HourLimits &limits = vessel->limits;

    JsonWriter json;
    json.beginObject();
    json.key("project");
    json.string(Shown(db.ProjectName));
    json.key("total_items");
    json.number(db.TotalItems);
    json.key("main_groups");
    json.beginArray();
    // i, j and k are 1-based because each is raised before it is used. The first item of the first
    // sub group of the first main group is looked up as limits.at(1, 1, 1).
    int i = 0;
    for (const auto &mg : db.MainGroups) {
        ++i;
        int j = 0;
        json.beginObject();
        json.key("name");
        json.string(Shown(mg.Name));
        json.key("sub_groups");
        json.beginArray();
        for (const auto &sg : mg.SubGroups) {
            ++j;
            int k = 0;
            json.beginObject();
            json.key("name");
            json.string(Shown(sg.Name));
            json.key("items");
            json.beginArray();
            for (const auto &item : sg.Items)
                WriteItem(json, item, call.now, limits.at(i, j, ++k));
            json.endArray();
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.endObject();
    // The whole document is built first and printed in one piece, so a failed load prints no JSON
    // at all.
    Print(json.finish());
    return ExitOk;
}

} // namespace kbz::cli
