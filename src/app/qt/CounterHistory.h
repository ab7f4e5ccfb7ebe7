#pragma once
// The running-hours screen's way to a counter's history. The history screen
// is the browse room's and the hours screen stands beside it, so neither
// reaches the other: the menu, above both, joins them here.

#include "hours/frmHours.h"
#include "platform/Platform.h"
#include "store/Session.h"

namespace kbz::app {

// Opens browse/'s history screen of one counter (its readings, its changes
// and the jobs it gave hours to), read from the journal beside the open
// database file. Read-only users open it too: what may be changed there,
// the history screen decides.
frmHours::OpenHistory CounterHistory(Session &session, const platform::Platform &platform);

} // namespace kbz::app
