// kbz-cli fleet: one line per vessel database of a directory, with the
// figures query A gives for it.

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "exchange/JsonWriter.h"

#include "platform/VesselFiles.h"
#include "query/FleetSummary.h"

#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace kbz::cli {

namespace {

// Only the figures of a file are kept, so a fleet of large databases never
// sits in memory together.
struct FleetLine {
    QString file; // as shown
    bool loaded = false;
    std::string projectName; // UTF-8, trimmed
    VesselSummary summary;
    QString error; // the loader's message when it did not load
};

// A loader message fits one line of a tab-separated table.
std::string OneLine(const QString &message)
{
    QString text = message;
    text.replace(QStringLiteral("\n\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return Printable(text.toStdString());
}

void WriteJson(const std::vector<FleetLine> &lines)
{
    JsonWriter json;
    json.beginObject();
    json.key("vessels");
    json.beginArray();
    for (const FleetLine &line : lines) {
        json.beginObject();
        json.key("file");
        json.string(line.file.toStdString());
        if (line.loaded) {
            const VesselSummary &s = line.summary;
            json.key("project_name");
            json.string(line.projectName);
            json.key("items");
            json.number(s.Items);
            json.key("maintenance_overdue");
            json.number(s.MaintenanceOverdue);
            json.key("survey_overdue");
            json.number(s.SurveyOverdue);
            json.key("due_30_days");
            json.number(s.DueSoon);
            json.key("postponed");
            json.number(s.Postponed);
            // Only a vessel with running-hour counters has them: one
            // without is reported as it always was.
            if (s.Counters > 0) {
                json.key("counters");
                json.number(s.Counters);
                json.key("stale_counters");
                json.number(s.StaleCounters);
            }
        } else {
            json.key("error");
            json.string(line.error.toStdString());
        }
        json.endObject();
    }
    json.endArray();
    json.endObject();
    Print(json.finish());
}

void WritePlain(const std::vector<FleetLine> &lines)
{
    // The stale counters' column is there when a vessel has counters, so
    // that a fleet by the calendar alone is reported as it always was.
    const bool hours = std::any_of(lines.begin(), lines.end(),
                                   [](const FleetLine &line) { return line.loaded && line.summary.Counters > 0; });
    std::string out = "Project\tFile\tItems\tMaintenance overdue\tSurvey overdue\tDue within 30 days\tPostponed";
    out += hours ? "\tStale counters\n" : "\n";
    for (const FleetLine &line : lines) {
        if (line.loaded) {
            const VesselSummary &s = line.summary;
            out += Printable(line.projectName) + '\t' + Printable(line.file.toStdString());
            for (const int n : {s.Items, s.MaintenanceOverdue, s.SurveyOverdue, s.DueSoon, s.Postponed})
                out += '\t' + std::to_string(n);
            if (hours)
                out += '\t' + std::to_string(s.StaleCounters);
        } else {
            out += '\t' + Printable(line.file.toStdString()) + '\t' + OneLine(line.error);
        }
        out += '\n';
    }
    Print(out);
}

} // namespace

int RunFleet(const Invocation &call)
{
    // Looked at by its bytes, as the files in it are listed.
    const std::string folder = LocalPath(call.file);
    struct stat st {};
    const bool exists = ::stat(folder.c_str(), &st) == 0;
    if (!exists || !S_ISDIR(st.st_mode)) {
        Complain(QStringLiteral("cannot open directory ") + ShownFile(call.file) +
                 (exists ? QStringLiteral(": not a directory") : QStringLiteral(": no such directory")));
        return ExitFile;
    }
    if (::access(folder.c_str(), R_OK | X_OK) != 0) {
        Complain(QStringLiteral("cannot open directory ") + ShownFile(call.file) +
                 QStringLiteral(": permission denied"));
        return ExitFile;
    }

    std::vector<FleetLine> lines;
    bool allLoaded = true;
    // Every file the name rule takes, readable or not: one that cannot be
    // read is a line with its reason, never left out.
    for (const std::string &name : platform::ListKbzFiles(call.file, platform::KbzListing::Every)) {
        FleetLine line;
        line.file = platform::ShownPath(name);
        // Every name, UTF-8 or not, is read by its own bytes.
        const QString path = platform::PathFromBytes(platform::DatabasePathIn(call.file, name));
        // A FIFO or a device is refused by the loader without being waited on.
        // A vessel whose hours cannot be read is a line with the reason, as
        // one that does not load: its counts would be the calendar's.
        LoadFailure failure;
        if (const auto vessel = LoadVessel(path, call.now, HoursRole::Judging, &failure)) {
            line.loaded = true;
            line.projectName = Shown(vessel->db.ProjectName);
            line.summary = SummarizeVessel(vessel->db, call.now, &vessel->hours);
        } else {
            line.error = failure.message;
            allLoaded = false;
        }
        lines.push_back(std::move(line));
    }

    if (call.json)
        WriteJson(lines);
    else
        WritePlain(lines);
    return allLoaded ? ExitOk : ExitFile;
}

} // namespace kbz::cli
