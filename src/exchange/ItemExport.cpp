#include "exchange/ItemExport.h"

#include "model/Cp1252.h"
#include "model/ItemDetails.h"
#include "model/StatusRules.h"

namespace kbz {

namespace {

std::string Utf8(std::string_view fileBytes)
{
    return Cp1252ToUtf8(TrimSpaces(fileBytes));
}

} // namespace

std::vector<ExportRow> ExportRows(const VesselDatabase &db, Date now, const HourLimits *hours)
{
    std::vector<ExportRow> rows;
    rows.reserve(static_cast<std::size_t>(CountItems(db)));
    ForEachItem(db, [&](const MaintenanceItem &item, int i, int j, int k) {
        const MainGroup &mg = db.mainGroup(i);
        const SubGroup &sg = mg.subGroup(j);
        // The panel's own texts, so that the export says what the browse
        // screen says about the item.
        const ItemDetails shown = MakeItemDetails(item, now);
        const bool surveyable = IsTrue(item.Surveyable);
        // An item by running hours: the due date and status by whichever
        // comes first, as the details panel shows them for it.
        const HourLimit *limit = hours ? hours->at(i, j, k) : nullptr;
        rows.push_back({
            Utf8(mg.Name.raw()),
            Utf8(sg.Name.raw()),
            Cp1252ToUtf8(shown.dtls[2]),
            Cp1252ToUtf8(shown.dtls[0]),
            shown.dtls[4],
            std::to_string(item.MaintInterval),
            surveyable ? std::to_string(item.SurveyInterval) : std::string(),
            FormatIsoDate(item.LastMaintenance),
            surveyable ? FormatIsoDate(item.LastSurvey) : std::string(),
            FormatIsoDate(MaintenanceDue(item, limit)),
            surveyable ? FormatIsoDate(SurveyDue(item)) : std::string(),
            limit ? std::string(StatusText(ItemStatusCode(item, now, limit))) : shown.dtls[16],
        });
    });
    return rows;
}

std::string ExportCsv(const VesselDatabase &db, Date now, CsvMode mode, const HourLimits *hours)
{
    return TableCsv(kExportTable, ExportRows(db, now, hours), mode);
}

} // namespace kbz
