#pragma once
// Every screen that confirms a change to the run (an update, a
// postponement, a remark, a reading, the edit screen's commit, a new
// password, a restore) records it with one call, which keeps the run on
// disk at once, so that a crash or a power cut before the save at exit
// loses none of it.

#include "platform/Platform.h"
#include "store/Session.h"

#include <vector>

class QWidget;

namespace kbz::widgets {

// Records a change the user has confirmed (RecordChange, store/Session.h:
// its entries signed as the run's author and added to the run, the run
// marked for the save), with no entries for a change that makes none, and
// keeps the run as it now stands beside the database file. When that
// cannot be done the user is told once in the run; the change stays in
// memory and is saved at exit as always.
void RecordConfirmedChange(Session &session, const platform::Platform &platform, QWidget *parent,
                           std::vector<HistoryEntry> entries = {}, Signature signature = Signature::Author);

} // namespace kbz::widgets
