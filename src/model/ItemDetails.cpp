#include "model/ItemDetails.h"

#include "model/StatusRules.h"

namespace kbz {

std::string MaintIntervalText(int months)
{
    return std::to_string(months) + (months > 1 ? " months" : " month");
}

std::string SurveyIntervalText(int months)
{
    return std::to_string(months) + " months";
}

ItemDetails MakeItemDetails(const MaintenanceItem &item, Date now)
{
    ItemDetails d;
    d.dtls[0] = item.Description.trimmed();
    d.dtls[2] = item.MCode.trimmed();
    d.dtls[4] = IsTrue(item.DeckDept) ? "Deck" : "Engine";
    if (IsTrue(item.Surveyable)) {
        d.dtls[6] = item.SurveyCode.trimmed();
        d.dtls[12] = FormatDdMmmYyyy(item.LastSurvey);
        d.dtls[18] = SurveyIntervalText(item.SurveyInterval);
        d.dtls[13] = FormatDdMmmYyyy(SurveyDue(item));
    }
    d.dtls[14] = FormatDdMmmYyyy(item.LastMaintenance);
    d.dtls[15] = FormatDdMmmYyyy(MaintenanceDue(item));
    d.statusCode = ItemStatusCode(item, now);
    d.dtls[16] = StatusText(d.statusCode);
    d.dtls[17] = MaintIntervalText(item.MaintInterval);
    d.dtls[19] = item.Remarks.trimmed();
    return d;
}

int StoreShownStatus(MaintenanceItem &item, Date now)
{
    const int code = ItemStatusCode(item, now);
    item.StatusFlag = static_cast<std::uint8_t>(code);
    return code;
}

} // namespace kbz
