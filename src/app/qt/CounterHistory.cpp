/*
 * Makes the callback the running-hours screen uses to open one counter's history. Each call opens
 * a HistoryReader on the open database's journal and runs the history screen modally.
 */
#include "app/qt/CounterHistory.h"

#include "browse/HistoryList.h"
#include "browse/frmHistory.h"
#include "model/Cp1252.h"
#include "store/Companions.h"

#include <utility>

namespace kbz::app {

frmHours::OpenHistory CounterHistory(Session &session, const platform::Platform &platform)
{
    // session is held by reference and must outlive the callback; platform is copied in.
    return [&session, platform](std::int64_t counter, std::string name, QWidget *parent) {
        HistoryReader reader;
        // With no file open, the reader gets an empty path and identity.
        const std::string path = session.file.isOpen() ? session.file.path() : std::string();
        reader.open(path, path.empty() ? std::string() : VesselIdentity(session.db, path));
        frmHistory screen(session, platform, reader, frmHistory::OfCounter{counter},
                          Utf8ToCp1252("Counter " + std::move(name)), parent);
        screen.exec();
        return screen.changedItems();
    };
}

} // namespace kbz::app
