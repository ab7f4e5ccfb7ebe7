// kbz-cli status: the figures of the status screen.

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "exchange/JsonWriter.h"

#include "model/HourLimits.h"
#include "model/StatusCounts.h"

#include <string>

namespace kbz::cli {

int RunStatus(const Invocation &call)
{
    // Items by running hours are overdue by whichever comes first.
    const auto vessel = LoadVessel(call.file, call.now);
    if (!vessel)
        return ExitFile;
    // The counts are taken with the vessel's hour limits, which is how items by running hours get
    // the first-of-two rule.
    const StatusCounts c = CountStatus(vessel->db, call.now, &vessel->limits);
    // One table serves both outputs, so the JSON keys and the text labels always list the same six
    // figures in the same order.
    const struct {
        const char *key;
        const char *label;
        int value;
    } rows[] = {
        {"total_items", "Total number of Maintenance items", c.TotalItems},
        {"maintenance_overdue", "Maintenance overdue", c.MaintenanceOverdue},
        {"survey_items", "Total number of survey items", c.SurveyItems},
        {"survey_overdue", "Survey overdue", c.SurveyOverdue},
        {"main_groups", "Total number of main groups", c.MainGroups},
        {"sub_groups", "Total number of sub groups", c.SubGroups},
    };

    // JSON gives one flat object of key and number pairs. Text gives one "label: value" line per
    // row, for example "Survey overdue: 2".
    if (call.json) {
        JsonWriter json;
        json.beginObject();
        for (const auto &row : rows) {
            json.key(row.key);
            json.number(row.value);
        }
        json.endObject();
        Print(json.finish());
    } else {
        std::string out;
        for (const auto &row : rows)
            out += std::string(row.label) + ": " + std::to_string(row.value) + '\n';
        Print(out);
    }
    return ExitOk;
}

} // namespace kbz::cli
