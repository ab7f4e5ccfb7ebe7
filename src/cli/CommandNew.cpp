// kbz-cli new, kbz-cli demo: new database files.

#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include "browse/ItemUpdate.h"
#include "model/Cp1252.h"
#include "model/DemoVessel.h"
#include "model/StatusRules.h"
#include "platform/VesselFiles.h"
#include "store/AtomicFile.h"
#include "store/Companions.h"
#include "store/HistoryError.h"
#include "store/HistoryJournal.h"
#include "store/JournalFiles.h"
#include "store/SafeOpen.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace kbz::cli {

namespace {

constexpr int kNameWidth = 50;
constexpr int kPasswordWidth = 10;

QString CodePoint(char32_t cp)
{
    return QStringLiteral("U+%1").arg(static_cast<uint>(cp), 4, 16, QLatin1Char('0')).toUpper();
}

// The file's bytes for a typed text, or a complaint. The file holds one
// Windows-1252 byte per character, so a character it has no byte for is
// refused rather than stored as '?', and the length is counted in those
// characters. Control characters are refused too: they would end up in
// lists, printouts and terminals.
std::optional<std::string> ToFileText(const QString &text, const QString &what, int width)
{
    const QList<uint> codePoints = text.toUcs4();
    for (const uint u : codePoints) {
        const char32_t cp = u;
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
            Complain(what + QStringLiteral(" contains a control character (") + CodePoint(cp) + QLatin1Char(')'));
            return std::nullopt;
        }
        const QString one = QString::fromUcs4(&cp, 1);
        if (!IsRepresentableInCp1252(one.toUtf8().toStdString())) {
            Complain(what + QStringLiteral(" contains \"") + one + QStringLiteral("\" (") + CodePoint(cp) +
                     QStringLiteral("), which a KBZ database cannot hold: its text is Windows-1252"));
            return std::nullopt;
        }
    }
    std::string bytes = Utf8ToCp1252(text.toUtf8().toStdString());
    if (static_cast<int>(bytes.size()) > width) {
        Complain(what + QStringLiteral(" is %1 characters long; at most %2 fit").arg(bytes.size()).arg(width));
        return std::nullopt;
    }
    return bytes;
}

// Spaces only, as every stored text is trimmed.
QString TrimSpaces(const QString &s)
{
    qsizetype first = 0, last = s.size();
    while (first < last && s[first] == QLatin1Char(' '))
        ++first;
    while (last > first && s[last - 1] == QLatin1Char(' '))
        --last;
    return s.mid(first, last - first);
}

} // namespace

int RunNew(const Invocation &call)
{
    // The name is trimmed as the project-name dialog trims it; what is left
    // must be 1 to 50 characters. Longer names are refused, not cut.
    const QString name = TrimSpaces(call.name.value_or(QString()));
    if (name.isEmpty()) {
        Complain(QStringLiteral("the project name is empty"));
        return ExitUsage;
    }
    const auto nameBytes = ToFileText(name, QStringLiteral("the project name"), kNameWidth);
    if (!nameBytes)
        return ExitUsage;

    // The password dialog's rules: 1 to 10 characters, no spaces, case
    // sensitive, taken as typed. Without --password the field is ten spaces,
    // which an empty log-in entry matches.
    std::string passwordBytes;
    if (call.password) {
        const QString &password = *call.password;
        if (password.isEmpty()) {
            Complain(QStringLiteral("the password is empty; leave --password out for a database without one"));
            return ExitUsage;
        }
        if (password.contains(QLatin1Char(' '))) {
            Complain(QStringLiteral("Password cannot have spaces"));
            return ExitUsage;
        }
        const auto bytes = ToFileText(password, QStringLiteral("the password"), kPasswordWidth);
        if (!bytes)
            return ExitUsage;
        passwordBytes = *bytes;
    }

    VesselDatabase db = MakeEmptyVessel(*nameBytes, passwordBytes);
    return WriteNewDatabase(call.file, db);
}

namespace {

// The demo vessel's history: each item's last maintenance and last survey,
// and a postponement where the item has one, as the update screen records
// them, replayed through the same update from the item as it was an
// interval before, so that the history agrees with the tree. An item whose
// replay does not end where the demo has it gets none.
std::vector<HistoryEntry> DemoHistory(const VesselDatabase &db, Date now)
{
    const Date today = WholeDay(now);
    static const UpdateSigner kCrew[] = {{"chief", "J. Smith"}, {"second", "A. Petrov"}, {"third", "R. Santos"}};
    constexpr Date kTenInTheMorning = 10.0 / 24.0;
    constexpr Date kPostponedDaysBeforeDue = 14;
    std::vector<HistoryEntry> entries;
    std::size_t signer = 0;
    std::size_t items = 0;
    for (const MainGroup &main : db.MainGroups) {
        for (const SubGroup &sub : main.SubGroups) {
            for (const MaintenanceItem &item : sub.Items) {
                // Most jobs are done a few days before they fall due.
                const Date early = static_cast<Date>(items++ % 15);
                MaintenanceItem state = item;
                state.StatusFlag = 0;
                state.PostponeMonths = 0;
                std::vector<std::pair<Date, UpdateType>> jobs;
                if (item.LastMaintenance > 0 && item.MaintInterval > 0) {
                    state.LastMaintenance = AddMonths(item.LastMaintenance, -item.MaintInterval) + early;
                    jobs.emplace_back(item.LastMaintenance, UpdateType::MaintenanceOnly);
                }
                if (IsTrue(item.Surveyable) && item.LastSurvey > 0 && item.SurveyInterval > 0) {
                    state.LastSurvey = AddMonths(item.LastSurvey, -item.SurveyInterval) + early;
                    jobs.emplace_back(item.LastSurvey, UpdateType::SurveyOnly);
                }
                // Postponed a fortnight before the maintenance fell due.
                if (IsPostponed(item)) {
                    MaintenanceItem due = item;
                    due.StatusFlag = 0;
                    const Date day = std::clamp(MaintenanceDue(due) - kPostponedDaysBeforeDue,
                                                WholeDay(item.LastMaintenance) + 1, WholeDay(today));
                    jobs.emplace_back(day, UpdateType::Postpone);
                }
                std::sort(jobs.begin(), jobs.end());
                // The remark the item has now was typed with its last job.
                state.Remarks = FixedText<60>();
                std::vector<HistoryEntry> own;
                for (std::size_t n = 0; n < jobs.size() && jobs[n].first <= today; ++n) {
                    const auto [day, type] = jobs[n];
                    const MaintenanceItem before = state;
                    const int months = type == UpdateType::Postpone ? item.PostponeMonths : 0;
                    const std::string_view remark = n + 1 == jobs.size() ? item.Remarks.raw() : std::string_view();
                    ApplyUpdate(state, type, day, months, remark);
                    if (auto e = UpdateHistoryEntry(before, state, type, day,
                                                    std::min(WholeDay(day) + kTenInTheMorning, now),
                                                    kCrew[signer++ % std::size(kCrew)]))
                        own.push_back(std::move(*e));
                }
                if (state.LastMaintenance == item.LastMaintenance && state.LastSurvey == item.LastSurvey &&
                    state.PostponeMonths == item.PostponeMonths && IsPostponed(state) == IsPostponed(item) &&
                    state.Remarks == item.Remarks)
                    entries.insert(entries.end(), own.begin(), own.end());
            }
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const HistoryEntry &a, const HistoryEntry &b) { return a.enteredAt < b.enteredAt; });
    return entries;
}

} // namespace

int RunDemo(const Invocation &call)
{
    VesselDatabase db = MakeDemoVessel(WholeDay(call.now));
    SetDemoHourItems(db);
    // The history goes beside the new file; one there already belongs to
    // another vessel and is not touched.
    // A named pipe, a link or a folder there, or beside it where SQLite
    // keeps its files, is refused as the journal's every opener refuses it,
    // before anything is made.
    const std::string path = LocalPath(call.file);
    if (auto refused = CheckSqliteFiles(HistoryPath(path), true)) {
        Complain(QString::fromStdString(refused->detail));
        return ExitFile;
    }
    if (FileExists(HistoryPath(path))) {
        Complain(platform::ShownPath(HistoryPath(path)) +
                 QStringLiteral(" already exists; kbz-cli never replaces a history file."));
        return ExitUsage;
    }
    if (const int written = WriteNewDatabase(call.file, db); written != ExitOk)
        return written;
    auto entries = DemoHistory(db, call.now);
    AddDemoHours(db, entries, call.now);
    auto journal = HistoryJournal::Open(HistoryPath(path), VesselIdentity(db, path));
    const auto error = journal ? journal->Append(entries) : std::optional<HistoryError>(journal.error());
    if (error) {
        Complain(QStringLiteral("the demo vessel was made, but not its history: ") +
                 QString::fromStdString(HistoryErrorText(*error)));
        return ExitFile;
    }
    return ExitOk;
}

} // namespace kbz::cli
