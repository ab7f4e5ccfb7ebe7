#include "query/QueryB.h"

#include "model/NumberText.h"
#include "query/ScopeWalk.h"

namespace kbz {

namespace {

constexpr int kLm = 1;
constexpr int kLs = 2;

Message Warning(std::string text, std::string title)
{
    return {std::move(text), std::move(title), MessageIcon::Warning};
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// A whole number written in digits only (blanks around it allowed); the
// boxes hold two and four characters.
std::optional<int> Digits(std::string_view text)
{
    text = TrimBlanks(text);
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    return value;
}

// Day, month name and year must name a real calendar date: an empty day, a
// day of 0 or the 31st of a 30-day month is refused.
std::optional<Date> ReadDate(const DateFields &fields)
{
    const auto day = Digits(fields.Day);
    const auto year = Digits(fields.Year);
    if (!day || !year || !IsValidCivilDate(*year, fields.Month, *day))
        return std::nullopt;
    return DateSerial(*year, fields.Month, *day);
}

bool InPeriod(Date d, const QueryBParams &p)
{
    // Compared by calendar day, so an item dated on the 'To' day counts
    // whatever time of day a damaged record might carry.
    const Date day = WholeDay(d);
    return day >= p.From && day <= p.To;
}

} // namespace

DateFields DateFieldsOf(Date date)
{
    const CivilDate c = ToCivil(date);
    return {std::to_string(c.day), c.month, std::to_string(c.year)};
}

QueryPeriodDates DefaultQueryBPeriod(Date now)
{
    const Date today = WholeDay(now);
    return {AddMonths(today, -1), today};
}

Message FromLaterThanToMessage()
{
    return Warning("'From' date is later than 'To' date", "Error");
}

Result<QueryBParams, Message> ValidateQueryB(const QueryBEntry &e)
{
    if (!e.MaintenanceDone && !e.SurveysDone)
        return Warning("No Query type selected", "Search error");
    if (!e.Deck && !e.Engine)
        return Warning("No Query department selected", "Search error");
    // These matter when Enter starts the search while a year box still has
    // the focus; leaving a box always leaves a year from 1990 to 2999.
    const double fromYear = LeadingNumber(e.From.Year);
    const double toYear = LeadingNumber(e.To.Year);
    if (fromYear < 1900 || toYear < 1900)
        return Warning("Invalid year entered\rYear must be later than 1900", "Error");
    if (fromYear >= 3000 || toYear >= 3000)
        return Warning("Invalid year entered\rYear must be less than 3000", "Error");
    const auto from = ReadDate(e.From);
    if (!from)
        return Warning("'From' date is invalid", "Error");
    const auto to = ReadDate(e.To);
    if (!to)
        return Warning("'To' date is invalid", "Error");
    if (*to < *from)
        return FromLaterThanToMessage();
    return QueryBParams{e.MaintenanceDone, e.SurveysDone, e.Deck, e.Engine, *from, *to, e.Group};
}

Result<QueryBParams, Message> ValidateQueryBCommandLine(const VesselDatabase &db, const QueryBEntry &entry)
{
    auto result = ValidateQueryB(entry);
    if (!result)
        return result;
    if (auto message = ValidateQueryGroup(db, entry.Group))
        return *message;
    return result;
}

int QueryBStatusCode(const MaintenanceItem &item, const QueryBParams &p)
{
    if (IsTrue(item.DeckDept) ? !p.Deck : !p.Engine)
        return 0;
    int code = 0;
    if (p.MaintenanceDone && InPeriod(item.LastMaintenance, p))
        code += kLm;
    // The survey fields of an item that is not surveyable carry no meaning.
    if (p.SurveysDone && IsTrue(item.Surveyable) && InPeriod(item.LastSurvey, p))
        code += kLs;
    return code;
}

std::string QueryBStatusText(int code, const MaintenanceItem &item)
{
    std::string s;
    s.reserve(32);
    if (code & kLm) {
        s += "Lm : ";
        AppendDdMmYyyy(s, item.LastMaintenance);
    }
    if (code & kLs) {
        s += code & kLm ? "  Ls : " : "Ls : ";
        AppendDdMmYyyy(s, item.LastSurvey);
    }
    return s;
}

void RunQueryB(const VesselDatabase &db, const QueryBParams &p, QueryState &state, const QueryProgress &progress)
{
    state.QueryFlags[1] = p.MaintenanceDone;
    state.QueryFlags[2] = p.SurveysDone;
    state.QueryFlags[3] = p.Deck;
    state.QueryFlags[4] = p.Engine;
    state.QueryFrom = p.From;
    state.QueryTo = p.To;
    state.ScopeItemCount = static_cast<std::int16_t>(CountScopeItems(db, p.Group));
    state.MatchCount = 0;

    detail::CollectRows(db, p.Group, state, progress, [&](const MaintenanceItem &item, ItemPos, std::string &status) {
        const int code = QueryBStatusCode(item, p);
        if (code == 0)
            return false;
        status = QueryBStatusText(code, item);
        return true;
    });
}

} // namespace kbz
