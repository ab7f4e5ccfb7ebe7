#pragma once
// Every screen that confirms a change to the run (an update, a
// postponement, a remark, the edit screen's commit, a new password, a
// restore) keeps the run on disk at once, so that a crash or a power cut
// before the save at exit loses none of it.

#include "platform/Platform.h"
#include "store/Session.h"

class QWidget;

namespace kbz::widgets {

// Keeps the run as it now stands beside the database file. When that
// cannot be done the user is told once in the run; the change stays in
// memory and is saved at exit as always.
void KeepConfirmedChange(Session &session, const platform::Platform &platform, QWidget *parent);

} // namespace kbz::widgets
