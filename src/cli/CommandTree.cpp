// kbz-cli tree: the whole database with each item's due dates and status.

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/JsonWriter.h"

#include "model/StatusRules.h"

namespace kbz::cli {

namespace {

void WriteItem(JsonWriter &json, const MaintenanceItem &item, Date now)
{
    const bool surveyable = IsTrue(item.Surveyable);
    const int code = ItemStatusCode(item, now);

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
    json.string(FormatIsoDate(MaintenanceDue(item)));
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
    json.number(TreeIcon(item, now));
    json.endObject();
}

} // namespace

int RunTree(const Invocation &call)
{
    const auto db = LoadDatabase(call.file);
    if (!db)
        return ExitFile;

    JsonWriter json;
    json.beginObject();
    json.key("project");
    json.string(Shown(db->ProjectName));
    json.key("total_items");
    json.number(db->TotalItems);
    json.key("main_groups");
    json.beginArray();
    for (const auto &mg : db->MainGroups) {
        json.beginObject();
        json.key("name");
        json.string(Shown(mg.Name));
        json.key("sub_groups");
        json.beginArray();
        for (const auto &sg : mg.SubGroups) {
            json.beginObject();
            json.key("name");
            json.string(Shown(sg.Name));
            json.key("items");
            json.beginArray();
            for (const auto &item : sg.Items)
                WriteItem(json, item, call.now);
            json.endArray();
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.endObject();
    Print(json.finish());
    return ExitOk;
}

} // namespace kbz::cli
