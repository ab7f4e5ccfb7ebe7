/*
 * Signs each entry with the session's author, appends the batch to the run's history and marks the
 * database as having unsaved changes.
 */
#include "store/Session.h"

#include <iterator>

namespace kbz {

void RecordChange(Session &session, std::vector<HistoryEntry> entries, Signature signature)
{
    Author author = session.author();
    // The author is a local copy, so clearing doneBy for AccountOnly leaves the session's own
    // author unchanged.
    if (signature == Signature::AccountOnly)
        author.doneBy.clear();
    for (HistoryEntry &e : entries)
        Sign(e, author);
    std::move(entries.begin(), entries.end(), std::back_inserter(session.RunHistory));
    session.DatabaseClean = false;
}

} // namespace kbz
