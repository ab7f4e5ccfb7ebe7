/*
 * Reads the group and word-list options that query-a and query-b share, and sends out a search's
 * refusal or its result. ReadQueryGroup and ReadWordList fill an out-parameter and return a
 * UsageError only for a refused value. RefuseSearch and ReportResult both turn a model Message
 * into one stderr line through TerminalText and return an exit code. ReportResult writes the rows
 * or JSON first and the PDF after, so a failed printout still leaves the result on stdout.
 */
#include "cli/QueryOutput.h"

#include "cli/CliSupport.h"
#include "exchange/JsonWriter.h"

#include "model/Cp1252.h"
#include "model/Printer.h"
#include "platform/QtPrinters.h"

#include <string>

namespace kbz::cli {

namespace {

// The trimmed text as an int of at least 1. Texts such as "0", "-3", "2x" or an empty one all give
// nullopt, so both group numbers stay 1-based.
std::optional<int> PositiveNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1)
        return std::nullopt;
    return n;
}

// The message box's carriage returns as a terminal's line breaks.
QString TerminalText(const std::string &text)
{
    QString out = QString::fromStdString(Cp1252ToUtf8(text));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

} // namespace

std::optional<UsageError> ReadQueryGroup(const Invocation &call, QueryGroup &group)
{
    // Reset first, so that without --main the caller gets the default QueryGroup whatever the
    // group held before.
    group = QueryGroup{};
    // --sub without --main is refused before either text is read, so this message wins even when
    // the --sub text is also bad.
    if (call.subGroup && !call.mainGroup)
        return UsageError{QStringLiteral("--sub needs --main: a sub group is numbered within its main group")};
    if (!call.mainGroup)
        return std::nullopt;
    const auto main = PositiveNumber(*call.mainGroup);
    if (!main)
        return UsageError{QStringLiteral("--main takes a main group number from 1, not \"%1\"").arg(*call.mainGroup)};
    group.Scope = QueryScope::MainGroup;
    group.MainGroup = *main;
    if (call.subGroup) {
        const auto sub = PositiveNumber(*call.subGroup);
        if (!sub)
            return UsageError{QStringLiteral("--sub takes a sub group number from 1, not \"%1\"").arg(*call.subGroup)};
        // Scope narrows to SubGroup only after --sub parses. For example, --main 2 --sub 3 gives
        // SubGroup with MainGroup 2 and SubGroup 3, while --main 2 alone stays MainGroup.
        group.Scope = QueryScope::SubGroup;
        group.SubGroup = *sub;
    }
    return std::nullopt;
}

std::optional<UsageError> ReadWordList(Option option, const QString &text, const QStringList &known, bool *ticked)
{
    // ticked must have at least known.size() slots. Every slot is cleared first, so a word not
    // given stays false and an empty or all-comma text leaves all of them false.
    for (qsizetype i = 0; i < known.size(); ++i)
        ticked[i] = false;
    for (const QString &word : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Each word is trimmed and lowered before the lookup, so it matches only if known holds
        // its words in lowercase. A word given twice just ticks the same slot again.
        const qsizetype i = known.indexOf(word.trimmed().toLower());
        // The first unknown word ends the scan. Slots ticked before it stay set, and the message
        // quotes the word untrimmed.
        if (i < 0)
            return UsageError{QStringLiteral("--%1 takes a comma-separated list of %2, not \"%3\"")
                                  .arg(QLatin1String(OptionOf(option).name), known.join(QLatin1Char(',')), word)};
        ticked[i] = true;
    }
    return std::nullopt;
}

int RefuseSearch(const Message &message)
{
    Complain(QString::fromStdString(message.title) + QStringLiteral(": ") + TerminalText(message.text));
    return ExitUsage;
}

int ReportResult(const Invocation &call, const VesselDatabase &db, const QueryState &state, const char *documentName,
                 std::optional<std::string> (*printout)(Printer &, const QueryState &, std::string_view, Date,
                                                        const PrintProgress &))
{
    if (call.json) {
        JsonWriter json;
        json.beginObject();
        json.key("rows");
        json.beginArray();
        for (const ResultRow &row : state.Rows) {
            json.beginArray();
            json.string(Cp1252ToUtf8(row.Description));
            json.string(Cp1252ToUtf8(row.Status));
            json.endArray();
        }
        json.endArray();
        json.key("match_count");
        json.number(state.MatchCount);
        json.key("scope_item_count");
        json.number(state.ScopeItemCount);
        json.endObject();
        Print(json.finish());
    } else {
        std::string out;
        for (const ResultRow &row : state.Rows) {
            // A tab or a control character in a damaged name must not split
            // or garble the two columns.
            out += Printable(Cp1252ToUtf8(row.Description));
            out += '\t';
            out += Printable(Cp1252ToUtf8(row.Status));
            out += '\n';
        }
        out += MatchCountCaption(state.MatchCount);
        out += '\n';
        Print(out);
    }

    if (call.pdf) {
        auto printer = platform::MakePdfPrinter(*call.pdf, QString::fromLatin1(documentName));
        // The empty braces pass a default PrintProgress. call.now dates the printout with the same
        // moment the command judged by.
        if (auto error = printout(*printer, state, db.ProjectName.raw(), call.now, {})) {
            const Message message = PrintErrorMessage(*error);
            Complain(QString::fromStdString(message.title) + QStringLiteral(": ") + TerminalText(message.text));
            // The rows or JSON have already been printed by now; only the PDF failed, and the exit
            // code says so.
            return ExitFile;
        }
    }
    return ExitOk;
}

} // namespace kbz::cli
