#pragma once
// What query-a and query-b share: the typed group choice and department
// list, the refusal of a search the screen would refuse, and the three ways
// a result leaves the program (rows, JSON, the printout as a PDF file).

#include "cli/Commands.h"

#include "model/QueryState.h"
#include "model/VesselDatabase.h"
#include "query/QueryCommon.h"
#include "query/ResultPrintout.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kbz::cli {

// A refused option value: the message for stderr, exit 2.
struct UsageError {
    QString message;
};

// --main I and --sub J (1-based); no --main is the whole database. Whether
// the positions exist is the engine's check (ValidateQueryGroup).
std::optional<UsageError> ReadQueryGroup(const Invocation &call, QueryGroup &group);

// A comma-separated list of words, each one of `known` (case ignored); an
// empty text is an empty list. Sets ticked[i] for each word given.
std::optional<UsageError> ReadWordList(Option option, const QString &text, const QStringList &known, bool *ticked);

// The screen's message for a refused search, on stderr; returns ExitUsage.
int RefuseSearch(const Message &message);

// The result: plain rows (description, a tab, status) and the count line,
// or JSON with each text exactly as the result lists hold it; then, with
// --pdf, the printout written to that file. Returns the exit code.
int ReportResult(const Invocation &call, const VesselDatabase &db, const QueryState &state, const char *documentName,
                 std::optional<std::string> (*printout)(Printer &, const QueryState &, std::string_view, Date,
                                                        const PrintProgress &));

} // namespace kbz::cli
