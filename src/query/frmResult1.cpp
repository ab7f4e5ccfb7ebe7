/*
 * Builds query A's result screen by handing the shared result screen its captions, whose legend
 * depends on the postponed-maintenance flag stored in the session's query state.
 */
#include "query/frmResult1.h"

namespace {

kbz::query::ResultScreen::Captions CaptionsA(const kbz::Session &session)
{
    // With postponed maintenance asked for, the maintenance entries of the
    // legend explain the postponed row's texts instead.
    const bool postponed = session.query.QueryFlags[5];
    return {"frmResult1",
            QStringLiteral("KBZ - Query Results (A)"),
            QStringLiteral("Status"),
            {postponed ? QStringLiteral("Lm - Last maintenance done") : QStringLiteral("Md - Maintenance due"),
             QStringLiteral("Sd - Survey due"),
             postponed ? QStringLiteral("Pp - Postponed period (months)") : QStringLiteral("Mo - Maintenance overdue"),
             QStringLiteral("So - Survey overdue")},
            QStringLiteral("Query A"),
            &kbz::PrintQueryAResults};
}

} // namespace

// The captions are read once, here, so the legend shows the flag as it stood when the screen was
// built.
frmResult1::frmResult1(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent)
    : ResultScreen(session, platform, CaptionsA(session), parent)
{
}
