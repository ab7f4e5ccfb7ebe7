/*
 * Checks a vessel database's records one by one for values the program would not write: text
 * fields with control characters, an item code that is neither blank nor its position's code,
 * dates that are not finite or fall outside the allowed days, flags other than true or false, and
 * status codes outside the allowed set. CheckRecords walks the groups in file order, counting
 * records so that each fault names its record and its place; RecordFaultText turns one fault into
 * a line of text.
 */
#include "store/RecordCheck.h"

#include "model/Dates.h"
#include "model/MCode.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace kbz {

namespace {

// A value read from a damaged record, as plain ASCII: the message may reach
// a terminal or a message box, and the bytes may be anything.
std::string Escaped(std::string_view bytes)
{
    std::string out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Printable ASCII stays, but the quote and backslash are escaped too, so the quoted value
        // in a message reads only one way; byte 0x09 becomes \x09.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += ch;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string Number(double value)
{
    char text[40];
    // 17 significant digits show any double exactly, so the message gives the value as stored.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

bool IsFlag(std::int16_t value)
{
    return value == kTrue || value == kFalse;
}

bool IsStatusCode(std::uint8_t value)
{
    return value <= 4 || value == 6;
}

std::optional<std::string> DateProblem(Date value)
{
    // Finiteness is tested first: NaN fails every comparison and would otherwise pass the range
    // test.
    if (!std::isfinite(value))
        return "holds no number (" + Number(value) + "); a date is a number of days";
    if (value < kMinDate || value > kMaxDate)
        return "holds " + Number(value) + ", outside the days of the years 100 to 9999";
    return std::nullopt;
}

// A control character no copy of the program lets the user type: NUL (what
// a text never assigned may hold), tab and the line breaks are left alone,
// as older copies let a pasted one through; Windows-1252's five undefined
// bytes (the C1 controls they stand for) count as control characters.
bool IsForeignControl(unsigned char c)
{
    if (c < 0x20)
        return c != 0x00 && c != '\t' && c != '\n' && c != '\r';
    return c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

std::optional<std::string> TextProblem(std::string_view text)
{
    // Only the first offending byte is reported, by its 1-based byte position and its hex value,
    // not the text itself.
    for (std::size_t n = 0; n < text.size(); ++n) {
        const auto c = static_cast<unsigned char>(text[n]);
        if (IsForeignControl(c)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            return "holds the control character " + std::string(hex) + " at character " + std::to_string(n + 1) +
                   "; a text holds none but NUL, tab, CR and LF";
        }
    }
    return std::nullopt;
}

std::optional<std::string> CodeProblem(const FixedText<9> &code, int i, int j, int k)
{
    // A code that is empty or holds only spaces passes.
    if (TrimSpaces(code.raw()).empty())
        return std::nullopt;
    const std::string engine = MakeMCode(false, i, j, k);
    const std::string deck = MakeMCode(true, i, j, k);
    // i, j and k are 1-based positions; the code must equal, byte for byte, one of the two codes
    // MakeMCode builds for its position.
    if (code.raw() == engine || code.raw() == deck)
        return std::nullopt;
    return "holds \"" + Escaped(code.raw()) + "\", not the code of its position (" + engine + " or " + deck + ")";
}

} // namespace

std::vector<RecordFault> CheckRecords(const VesselDatabase &db)
{
    std::vector<RecordFault> faults;
    const auto text = [&faults](std::size_t record, int i, int j, int k, const char *field, std::string_view value) {
        if (auto problem = TextProblem(value))
            faults.push_back({record, i, j, k, field, std::move(*problem)});
    };
    // The header's texts belong to no group, so their positions are all 0.
    text(1, 0, 0, 0, "ProjectName", db.ProjectName.raw());
    text(2, 0, 0, 0, "Password", db.Password.raw());
    // Records 1 and 2 are the name and password, 3 and 4 the counts, so the first main group's
    // name is record 5, its SubGroupCount 6, its first sub-group's name 7, ItemCount 8, and its
    // first item 9.
    std::size_t record = 4; // TotalItems and MainGroupCount follow
    int i = 0;
    for (const MainGroup &mg : db.MainGroups) {
        ++i;
        text(++record, i, 0, 0, "Name", mg.Name.raw());
        ++record; // SubGroupCount
        int j = 0;
        for (const SubGroup &sg : mg.SubGroups) {
            ++j;
            text(++record, i, j, 0, "Name", sg.Name.raw());
            ++record; // ItemCount
            int k = 0;
            for (const MaintenanceItem &item : sg.Items) {
                ++k;
                // Each item is one record; all its faults carry that number, which add reads by
                // reference at the time of the call.
                ++record;
                const auto add = [&](const char *field, std::string problem) {
                    faults.push_back({record, i, j, k, field, std::move(problem)});
                };
                if (auto problem = CodeProblem(item.MCode, i, j, k))
                    add("MCode", std::move(*problem));
                text(record, i, j, k, "SurveyCode", item.SurveyCode.raw());
                text(record, i, j, k, "Description", item.Description.raw());
                text(record, i, j, k, "Remarks", item.Remarks.raw());
                if (auto problem = DateProblem(item.LastMaintenance))
                    add("LastMaintenance", std::move(*problem));
                if (!IsFlag(item.Surveyable))
                    add("Surveyable",
                        "holds " + std::to_string(item.Surveyable) + "; a flag is -1 (true) or 0 (false)");
                if (!IsFlag(item.DeckDept))
                    add("DeckDept", "holds " + std::to_string(item.DeckDept) + "; a flag is -1 (true) or 0 (false)");
                if (auto problem = DateProblem(item.LastSurvey))
                    add("LastSurvey", std::move(*problem));
                if (!IsStatusCode(item.StatusFlag))
                    add("StatusFlag",
                        "holds " + std::to_string(item.StatusFlag) + "; a status code is 0, 1, 2, 3, 4 or 6");
            }
        }
    }
    return faults;
}

std::string RecordFaultText(const RecordFault &fault)
{
    std::string where;
    // Levels of 0 are left out: a fault of record 1 reads "record 1, ProjectName: …", an item's
    // reads "record 9 (main group 1, sub-group 1, item 1), MCode: …".
    if (fault.mainGroup > 0)
        where = " (main group " + std::to_string(fault.mainGroup);
    if (fault.subGroup > 0)
        where += ", sub-group " + std::to_string(fault.subGroup);
    if (fault.item > 0)
        where += ", item " + std::to_string(fault.item);
    if (!where.empty())
        where += ')';
    return "record " + std::to_string(fault.record) + where + ", " + fault.field + ": " + fault.problem;
}

} // namespace kbz
