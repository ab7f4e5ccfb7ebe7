/*
 * Builds query B's result screen: the shared result screen with fixed captions, a two-entry legend
 * and the query B printout.
 */
#include "query/frmResult2.h"

// The two legend entries fill one row of the legend grid.
frmResult2::frmResult2(kbz::Session &session, const kbz::platform::Platform &platform, QWidget *parent)
    : ResultScreen(session, platform,
                   {"frmResult2",
                    QStringLiteral("KBZ - Query Results (B)"),
                    QStringLiteral("Surveys / Maintenance done"),
                    {QStringLiteral("Lm - Last maintenance done"), QStringLiteral("Ls - Last survey done")},
                    QStringLiteral("Query B"),
                    &kbz::PrintQueryBResults},
                   parent)
{
}
