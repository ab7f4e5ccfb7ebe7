#pragma once
// What the loader and the restore must do with any bytes at all, checked the
// same way by the fuzz targets and by the core test that replays the kept
// corpus (tests/fuzz-corpus). Standard library and the core only.
//
// Each check returns nothing when the property holds, or a description of the
// property that failed.

#include "backup/Backup.h"
#include "model/DemoVessel.h"
#include "model/HourLimits.h"
#include "model/VesselDatabase.h"
#include "model/VesselHours.h"
#include "store/DatabaseFile.h"
#include "store/RunFile.h"
#include "store/RunFileHours.h"

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace kbz::fuzz {

// Bit for bit: a date is compared by its bytes, so a NaN read from a file
// equals itself and -0.0 differs from 0.0.
inline bool SameItem(const MaintenanceItem &a, const MaintenanceItem &b)
{
    char ra[kRecordLength];
    char rb[kRecordLength];
    EncodeItem(a, ra);
    EncodeItem(b, rb);
    return std::memcmp(ra, rb, kRecordLength) == 0;
}

inline bool SameModel(const VesselDatabase &a, const VesselDatabase &b)
{
    if (a.ProjectName != b.ProjectName || a.Password != b.Password || a.TotalItems != b.TotalItems ||
        a.MainGroupCount != b.MainGroupCount || a.MainGroups.size() != b.MainGroups.size())
        return false;
    for (std::size_t i = 0; i < a.MainGroups.size(); ++i) {
        const MainGroup &ma = a.MainGroups[i];
        const MainGroup &mb = b.MainGroups[i];
        if (ma.Name != mb.Name || ma.SubGroupCount != mb.SubGroupCount || ma.SubGroups.size() != mb.SubGroups.size())
            return false;
        for (std::size_t j = 0; j < ma.SubGroups.size(); ++j) {
            const SubGroup &sa = ma.SubGroups[j];
            const SubGroup &sb = mb.SubGroups[j];
            if (sa.Name != sb.Name || sa.ItemCount != sb.ItemCount || sa.Items.size() != sb.Items.size())
                return false;
            for (std::size_t k = 0; k < sa.Items.size(); ++k)
                if (!SameItem(sa.Items[k], sb.Items[k]))
                    return false;
        }
    }
    return true;
}

// The shape every accepted model has, checked on its own rather than through
// ModelFault, so that a fault shared by the loader and ModelFault still shows.
inline std::optional<std::string> CheckShape(const VesselDatabase &db)
{
    if (db.MainGroupCount != db.MainGroups.size())
        return "main-group count " + std::to_string(db.MainGroupCount) + " but " +
               std::to_string(db.MainGroups.size()) + " main groups";
    if (db.MainGroupCount < 1 || db.MainGroupCount > kMaxMainGroups)
        return "main-group count " + std::to_string(db.MainGroupCount) + " outside 1..26";
    for (const MainGroup &mg : db.MainGroups) {
        if (mg.SubGroupCount != mg.SubGroups.size())
            return "sub-group count " + std::to_string(mg.SubGroupCount) + " but " +
                   std::to_string(mg.SubGroups.size()) + " sub-groups";
        if (mg.SubGroupCount < 1 || mg.SubGroupCount > kMaxSubGroups)
            return "sub-group count " + std::to_string(mg.SubGroupCount) + " outside 1..99";
        for (const SubGroup &sg : mg.SubGroups) {
            if (sg.ItemCount != sg.Items.size())
                return "item count " + std::to_string(sg.ItemCount) + " but " + std::to_string(sg.Items.size()) +
                       " items";
            if (sg.ItemCount > kMaxItemsPerSub)
                return "item count " + std::to_string(sg.ItemCount) + " outside 0..250";
        }
    }
    if (auto fault = ModelFault(db))
        return "ModelFault refuses an accepted model: " + *fault;
    return std::nullopt;
}

// A refusal names a content fault and the record where it lies.
inline std::optional<std::string> CheckRefusal(const FileError &error)
{
    switch (error.kind) {
    case FileErrorKind::Truncated:
    case FileErrorKind::NoMainGroups:
    case FileErrorKind::NoSubGroups:
    case FileErrorKind::ZeroTotalItems:
    case FileErrorKind::TooManyMainGroups:
    case FileErrorKind::TooManySubGroups:
    case FileErrorKind::TooManyItems:
        break;
    default:
        return "bytes in memory refused with a file-system error kind: " + error.detail;
    }
    if (error.detail.rfind("record ", 0) != 0 || error.detail.size() < 8 || error.detail[7] < '1' ||
        error.detail[7] > '9')
        return "refusal does not name its record: " + error.detail;
    return std::nullopt;
}

// ParseDatabase on any bytes: a sound model that writes back to itself, or a
// refusal that names its record.
inline std::optional<std::string> CheckLoader(std::string_view bytes)
{
    int calls = 0;
    std::optional<std::string> progressFault;
    int firstTotal = 0;
    auto parsed = ParseDatabase(bytes, [&](int n, int total) {
        ++calls;
        if (calls == 1)
            firstTotal = total;
        if (progressFault)
            return;
        if (n != calls)
            progressFault = "progress counted " + std::to_string(n) + " at call " + std::to_string(calls);
        else if (total == 0)
            progressFault = std::string("progress called with a total of 0");
        else if (total != firstTotal)
            progressFault = std::string("progress total changed during the load");
    });
    if (progressFault)
        return progressFault;
    if (!parsed)
        return CheckRefusal(parsed.error());

    const VesselDatabase &db = *parsed;
    if (auto fault = CheckShape(db))
        return fault;
    if (calls != CountItems(db))
        return "progress ran " + std::to_string(calls) + " times for " + std::to_string(CountItems(db)) + " items";
    if (calls > 0 && firstTotal != db.TotalItems)
        return std::string("progress total differs from TotalItems");

    auto header = ParseHeader(bytes);
    if (!header || header->ProjectName != db.ProjectName || header->Password != db.Password)
        return std::string("the header read alone differs from the loaded one");

    // Written back exactly as held, the model reads as itself, and the file
    // is never longer than the records the input held.
    const std::string out = SerializeDatabaseAsHeld(db);
    const std::size_t inputRecords = (bytes.size() + kRecordLength - 1) / kRecordLength;
    if (out.size() > inputRecords * kRecordLength)
        return std::string("written back, the model needs more records than were read");
    auto again = ParseDatabase(out);
    if (!again)
        return "written back as held, the model is refused: " + again.error().detail;
    if (!SameModel(*again, db))
        return std::string("written back as held, the model reads differently");
    if (SerializeDatabaseAsHeld(*again) != out)
        return std::string("a second write-back gives other bytes");

    // The save recounts TotalItems; what it writes must load too.
    VesselDatabase saved = db;
    auto recounted = ParseDatabase(SerializeDatabase(saved));
    if (!recounted)
        return "as the save writes it, the model is refused: " + recounted.error().detail;
    if (!SameModel(*recounted, saved))
        return std::string("as the save writes it, the model reads differently");
    return std::nullopt;
}

// The database in memory when a restore starts: small, sound, with every
// kind of field set.
inline VesselDatabase RestoreTarget()
{
    VesselDatabase db = MakeEmptyVessel("MV BEFORE RESTORE", "pw");
    MaintenanceItem item;
    item.MCode = "E-A01-001";
    item.Description = "FUEL PUMP";
    item.LastMaintenance = 36000.25;
    item.LastSurvey = 35000.0;
    item.Surveyable = kTrue;
    item.SurveyInterval = 12;
    item.MaintInterval = 6;
    db.MainGroups[0].SubGroups[0].Items.push_back(item);
    db.MainGroups[0].SubGroups[0].ItemCount = 1;
    db.TotalItems = 1;
    return db;
}

inline bool WriteWholeFile(const std::string &path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// Restore from a file holding the bytes, at path (overwritten): on failure
// the model in memory is exactly as it was; on success it is exactly what
// the loader makes of the same bytes.
inline std::optional<std::string> CheckRestore(std::string_view bytes, const std::string &path)
{
    if (!WriteWholeFile(path, bytes))
        return "cannot write " + path;
    const VesselDatabase before = RestoreTarget();
    VesselDatabase db = before;
    int calls = 0;
    const auto error = Restore(db, path, [&calls](int, int) { ++calls; });
    auto loaded = ParseDatabase(bytes);
    if (error) {
        if (!SameModel(db, before))
            return "a failed restore changed the database in memory: " + error->detail;
        if (loaded)
            return "the restore refused what the loader accepts: " + error->detail;
        return CheckRefusal(*error);
    }
    if (!loaded)
        return "the restore accepted what the loader refuses: " + loaded.error().detail;
    if (!SameModel(db, *loaded))
        return std::string("the restored model differs from the loaded one");
    if (calls != CountItems(db))
        return std::string("restore progress does not match the items");
    return CheckShape(db);
}

// A run file of any bytes, as the next log-in reads it: refused with a
// reason, or read whole; read, its running hours are written again the same
// and give their figures and limits on the run's database without fault.
inline std::optional<std::string> CheckRunFile(std::string_view bytes)
{
    auto run = DecodeRun(bytes);
    if (!run) {
        if (run.error().detail.empty())
            return std::string("a run file refused without a reason");
        return std::nullopt;
    }
    if (!run->hours)
        return std::nullopt;
    const VesselHours &hours = *run->hours;
    const auto again = DecodeHours(EncodeHours(hours));
    if (!again)
        return std::string("the run's hours, written again, are refused");
    if (!(*again == hours))
        return std::string("the run's hours, written again, read back otherwise");
    for (const Date now : {DateSerial(2026, 12, 14) + 0.5, kMinDate, kMaxDate}) {
        for (const auto &c : hours.counters)
            (void)FiguresOf(c.meter, now);
        const HourLimits limits(run->db, hours, now);
        for (std::size_t i = 0; i < run->db.MainGroups.size(); ++i)
            for (std::size_t j = 0; j < run->db.MainGroups[i].SubGroups.size(); ++j)
                for (std::size_t k = 0; k < run->db.MainGroups[i].SubGroups[j].Items.size(); ++k)
                    (void)limits.at(static_cast<int>(i + 1), static_cast<int>(j + 1), static_cast<int>(k + 1));
    }
    return std::nullopt;
}

} // namespace kbz::fuzz
