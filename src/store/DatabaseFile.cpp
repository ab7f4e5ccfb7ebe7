#include "store/DatabaseFile.h"

#include "store/CompanionList.h"
#include "store/SafeOpen.h"
#include "store/VesselHeader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kbz {

namespace {

// Where each value sits in an item record.
constexpr std::size_t kOffMCode = 0;
constexpr std::size_t kOffSurveyCode = 9;
constexpr std::size_t kOffDescription = 15;
constexpr std::size_t kOffRemarks = 75;
constexpr std::size_t kOffLastMaintenance = 135;
constexpr std::size_t kOffSurveyable = 143;
constexpr std::size_t kOffDeckDept = 145;
constexpr std::size_t kOffLastSurvey = 147;
constexpr std::size_t kOffSurveyInterval = 155;
constexpr std::size_t kOffMaintInterval = 156;
constexpr std::size_t kOffPostponeMonths = 157;
constexpr std::size_t kOffStatusFlag = 158;
static_assert(kOffStatusFlag + 1 == kRecordLength, "the item record fills its record exactly");

constexpr std::size_t kFirstBodyRecord = 3;

std::string SystemError(int err)
{
    return std::strerror(err);
}

std::string RecordText(std::size_t record)
{
    return "record " + std::to_string(record);
}

FileError Fault(FileErrorKind kind, std::size_t record, const std::string &what)
{
    return FileError{kind, RecordText(record) + ": " + what};
}

// The file is little-endian whatever the machine is, so values are assembled
// byte by byte rather than copied.
std::uint16_t GetU16(const char *p)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}

void PutU16(char *p, std::uint16_t v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

// A date is kept bit for bit, so even a damaged value (a NaN with a payload)
// is written back as it was read.
double GetDouble(const char *p)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(p[i]);
    return std::bit_cast<double>(bits);
}

void PutDouble(char *p, double d)
{
    auto bits = std::bit_cast<std::uint64_t>(d);
    for (int i = 0; i < 8; ++i, bits >>= 8)
        p[i] = static_cast<char>(bits & 0xFF);
}

std::uint8_t GetU8(const char *p)
{
    return static_cast<std::uint8_t>(static_cast<unsigned char>(*p));
}

template <std::size_t N> void GetText(FixedText<N> &field, const char *p)
{
    field.assign(std::string_view(p, N));
}

template <std::size_t N> FixedText<N> Text(const char *p)
{
    return FixedText<N>(std::string_view(p, N));
}

template <std::size_t N> void PutText(const FixedText<N> &field, char *p)
{
    std::memcpy(p, field.data(), N);
}

// Walks the file record by record. A record is present when the bytes its
// value uses are in the file; its filler may be missing at the very end.
class RecordReader {
public:
    RecordReader(std::string_view file, std::size_t firstRecord) : file_(file), next_(firstRecord) {}

    // The start of the next record, or nullptr when the file ends before the
    // value's last byte (the position stays, so next() names the missing record).
    const char *take(std::size_t used)
    {
        const std::size_t start = (next_ - 1) * kRecordLength;
        if (start > file_.size() || file_.size() - start < used)
            return nullptr;
        ++next_;
        return file_.data() + start;
    }

    std::size_t next() const { return next_; }

    // Whole records left from the next one on: the most items the file can
    // still hold, so no count makes the reader reserve more than the file has.
    std::size_t recordsLeft() const
    {
        const std::size_t start = (next_ - 1) * kRecordLength;
        return start >= file_.size() ? 0 : (file_.size() - start) / kRecordLength;
    }

    FileError truncated() const { return Fault(FileErrorKind::Truncated, next_, "the file ends before it"); }

private:
    std::string_view file_;
    std::size_t next_; // 1-based
};

// The shape of the file a model makes, taken from its counts. Positions that
// a count promises but the arrays lack are written blank, so the file always
// agrees with its own counts.
const MainGroup &MainAt(const VesselDatabase &db, std::size_t i)
{
    static const MainGroup blank;
    return i < db.MainGroups.size() ? db.MainGroups[i] : blank;
}

const SubGroup &SubAt(const MainGroup &mg, std::size_t j)
{
    static const SubGroup blank;
    return j < mg.SubGroups.size() ? mg.SubGroups[j] : blank;
}

const MaintenanceItem &ItemAt(const SubGroup &sg, std::size_t k)
{
    static const MaintenanceItem blank;
    return k < sg.Items.size() ? sg.Items[k] : blank;
}

std::size_t RecordCount(const VesselDatabase &db)
{
    std::size_t records = 4;
    for (std::size_t i = 0; i < db.MainGroupCount; ++i) {
        const MainGroup &mg = MainAt(db, i);
        records += 2;
        for (std::size_t j = 0; j < mg.SubGroupCount; ++j)
            records += 2 + SubAt(mg, j).ItemCount;
    }
    return records;
}

std::string NameFor(int i, int j = 0)
{
    std::string s;
    if (j > 0)
        s = "sub-group " + std::to_string(j) + " of ";
    return s + "main group " + std::to_string(i);
}

} // namespace

// --- bytes in memory -------------------------------------------------------

MaintenanceItem DecodeItem(const char *record)
{
    // Built in place field by field, so no text is first filled with spaces
    // only to be overwritten: this runs once per item of a load.
    return MaintenanceItem{
        .MCode = Text<9>(record + kOffMCode),
        .SurveyCode = Text<6>(record + kOffSurveyCode),
        .Description = Text<60>(record + kOffDescription),
        .Remarks = Text<60>(record + kOffRemarks),
        .LastMaintenance = GetDouble(record + kOffLastMaintenance),
        .Surveyable = static_cast<std::int16_t>(GetU16(record + kOffSurveyable)),
        .DeckDept = static_cast<std::int16_t>(GetU16(record + kOffDeckDept)),
        .LastSurvey = GetDouble(record + kOffLastSurvey),
        .SurveyInterval = GetU8(record + kOffSurveyInterval),
        .MaintInterval = GetU8(record + kOffMaintInterval),
        .PostponeMonths = GetU8(record + kOffPostponeMonths),
        .StatusFlag = GetU8(record + kOffStatusFlag),
    };
}

void EncodeItem(const MaintenanceItem &item, char *record)
{
    PutText(item.MCode, record + kOffMCode);
    PutText(item.SurveyCode, record + kOffSurveyCode);
    PutText(item.Description, record + kOffDescription);
    PutText(item.Remarks, record + kOffRemarks);
    PutDouble(record + kOffLastMaintenance, item.LastMaintenance);
    PutU16(record + kOffSurveyable, static_cast<std::uint16_t>(item.Surveyable));
    PutU16(record + kOffDeckDept, static_cast<std::uint16_t>(item.DeckDept));
    PutDouble(record + kOffLastSurvey, item.LastSurvey);
    record[kOffSurveyInterval] = static_cast<char>(item.SurveyInterval);
    record[kOffMaintInterval] = static_cast<char>(item.MaintInterval);
    record[kOffPostponeMonths] = static_cast<char>(item.PostponeMonths);
    record[kOffStatusFlag] = static_cast<char>(item.StatusFlag);
}

Result<DatabaseHeader, FileError> ParseHeader(std::string_view file)
{
    RecordReader in(file, 1);
    DatabaseHeader header;
    const char *p = in.take(FixedText<50>::Width);
    if (!p)
        return in.truncated();
    GetText(header.ProjectName, p);
    p = in.take(FixedText<10>::Width);
    if (!p)
        return in.truncated();
    GetText(header.Password, p);
    return header;
}

Result<VesselDatabase, FileError> ParseBody(std::string_view file, const DatabaseHeader &header,
                                            const Progress &progress)
{
    RecordReader in(file, kFirstBodyRecord);
    VesselDatabase db;
    db.ProjectName = header.ProjectName;
    db.Password = header.Password;

    const char *p = in.take(2);
    if (!p)
        return in.truncated();
    db.TotalItems = static_cast<std::int16_t>(GetU16(p));

    const std::size_t mainCountRecord = in.next();
    if (!(p = in.take(1)))
        return in.truncated();
    db.MainGroupCount = GetU8(p);
    if (db.MainGroupCount == 0)
        return Fault(FileErrorKind::NoMainGroups, mainCountRecord, "the database has no main groups");
    if (db.MainGroupCount > kMaxMainGroups)
        return Fault(FileErrorKind::TooManyMainGroups, mainCountRecord,
                     std::to_string(db.MainGroupCount) + " main groups, more than the 26 that the letters A to Z code");

    // TotalItems is the progress scale: a file that holds items under a
    // total of 0 would divide by zero, so it is refused at its first item.
    int n = 0;
    db.MainGroups.reserve(std::min<std::size_t>(db.MainGroupCount, in.recordsLeft()));
    for (int i = 1; i <= db.MainGroupCount; ++i) {
        MainGroup mg;
        if (!(p = in.take(FixedText<60>::Width)))
            return in.truncated();
        GetText(mg.Name, p);
        const std::size_t subCountRecord = in.next();
        if (!(p = in.take(1)))
            return in.truncated();
        mg.SubGroupCount = GetU8(p);
        if (mg.SubGroupCount == 0)
            return Fault(FileErrorKind::NoSubGroups, subCountRecord, NameFor(i) + " has no sub-groups");
        if (mg.SubGroupCount > kMaxSubGroups)
            return Fault(FileErrorKind::TooManySubGroups, subCountRecord,
                         NameFor(i) + " has " + std::to_string(mg.SubGroupCount) +
                             " sub-groups, more than the 99 that two digits code");

        mg.SubGroups.reserve(std::min<std::size_t>(mg.SubGroupCount, in.recordsLeft()));
        for (int j = 1; j <= mg.SubGroupCount; ++j) {
            SubGroup sg;
            if (!(p = in.take(FixedText<60>::Width)))
                return in.truncated();
            GetText(sg.Name, p);
            const std::size_t itemCountRecord = in.next();
            if (!(p = in.take(1)))
                return in.truncated();
            sg.ItemCount = GetU8(p);
            if (sg.ItemCount > kMaxItemsPerSub)
                return Fault(FileErrorKind::TooManyItems, itemCountRecord,
                             NameFor(i, j) + " has " + std::to_string(sg.ItemCount) +
                                 " items, more than the 250 that a sub-group holds");

            sg.Items.reserve(std::min<std::size_t>(sg.ItemCount, in.recordsLeft()));
            for (int k = 1; k <= sg.ItemCount; ++k) {
                const std::size_t itemRecord = in.next();
                if (!(p = in.take(kRecordLength)))
                    return in.truncated();
                if (db.TotalItems == 0)
                    return Fault(FileErrorKind::ZeroTotalItems, 3,
                                 "TotalItems is 0 but " + RecordText(itemRecord) + " holds an item");
                sg.Items.push_back(DecodeItem(p));
                ++n;
                if (progress)
                    progress(n, db.TotalItems);
            }
            mg.SubGroups.push_back(std::move(sg));
        }
        db.MainGroups.push_back(std::move(mg));
    }
    return db;
}

Result<VesselDatabase, FileError> ParseDatabase(std::string_view file, const Progress &progress)
{
    auto header = ParseHeader(file);
    if (!header)
        return header.error();
    return ParseBody(file, *header, progress);
}

std::size_t SerializedSize(const VesselDatabase &db)
{
    return RecordCount(db) * kRecordLength;
}

std::string SerializeDatabase(VesselDatabase &db, const Progress &progress)
{
    // The field is 16 bits wide. Beyond 32,767 items the total can only be
    // short of the truth, which the loader accepts; wrapping round to a
    // negative or zero total would not be.
    db.TotalItems = static_cast<std::int16_t>(std::min(CountItems(db), kMaxTotalItems));
    return SerializeDatabaseAsHeld(db, progress);
}

std::string SerializeDatabaseAsHeld(const VesselDatabase &db, const Progress &progress)
{
    const int total = db.TotalItems;

    // Filler is NUL: the whole buffer starts zeroed and only values are put in.
    std::string out(RecordCount(db) * kRecordLength, '\0');
    std::size_t record = 0;
    auto next = [&]() { return out.data() + (record++) * kRecordLength; };

    PutText(db.ProjectName, next());
    PutText(db.Password, next());
    PutU16(next(), static_cast<std::uint16_t>(db.TotalItems));
    *next() = static_cast<char>(db.MainGroupCount);
    int n = 0;
    for (std::size_t i = 0; i < db.MainGroupCount; ++i) {
        const MainGroup &mg = MainAt(db, i);
        PutText(mg.Name, next());
        *next() = static_cast<char>(mg.SubGroupCount);
        for (std::size_t j = 0; j < mg.SubGroupCount; ++j) {
            const SubGroup &sg = SubAt(mg, j);
            PutText(sg.Name, next());
            *next() = static_cast<char>(sg.ItemCount);
            for (std::size_t k = 0; k < sg.ItemCount; ++k) {
                EncodeItem(ItemAt(sg, k), next());
                ++n;
                if (progress)
                    progress(n, total);
            }
        }
    }
    return out;
}

std::optional<std::string> ModelFault(const VesselDatabase &db)
{
    if (db.MainGroupCount != db.MainGroups.size())
        return "the main-group count is " + std::to_string(db.MainGroupCount) + " but " +
               std::to_string(db.MainGroups.size()) + " main groups are in memory";
    if (db.MainGroupCount == 0)
        return std::string("the database has no main groups");
    if (db.MainGroupCount > kMaxMainGroups)
        return "the database has " + std::to_string(db.MainGroupCount) + " main groups";
    int i = 0;
    for (const auto &mg : db.MainGroups) {
        ++i;
        if (mg.SubGroupCount != mg.SubGroups.size())
            return NameFor(i) + " counts " + std::to_string(mg.SubGroupCount) + " sub-groups but has " +
                   std::to_string(mg.SubGroups.size());
        if (mg.SubGroupCount == 0)
            return NameFor(i) + " has no sub-groups";
        if (mg.SubGroupCount > kMaxSubGroups)
            return NameFor(i) + " has " + std::to_string(mg.SubGroupCount) + " sub-groups";
        int j = 0;
        for (const auto &sg : mg.SubGroups) {
            ++j;
            if (sg.ItemCount != sg.Items.size())
                return NameFor(i, j) + " counts " + std::to_string(sg.ItemCount) + " items but has " +
                       std::to_string(sg.Items.size());
            if (sg.ItemCount > kMaxItemsPerSub)
                return NameFor(i, j) + " has " + std::to_string(sg.ItemCount) + " items";
        }
    }
    return std::nullopt;
}

// --- files -------------------------------------------------------------------

DatabaseFile::DatabaseFile(DatabaseFile &&other) noexcept : fd_(other.fd_), path_(std::move(other.path_))
{
    other.fd_ = -1;
}

DatabaseFile &DatabaseFile::operator=(DatabaseFile &&other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

DatabaseFile::~DatabaseFile()
{
    close();
}

Result<DatabaseFile, FileError> DatabaseFile::Open(const std::string &path)
{
    auto opened = OpenRegularFile(path, {.flags = O_RDWR, .followLink = true, .maxSize = kMaxDatabaseFileSize});
    if (!opened)
        return opened.error();
    const int fd = *opened;
    // flock locks belong to the open file description, so a second open in
    // this same process is refused just like another program.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return FileError{FileErrorKind::Locked, "The file is in use by another program."};
        return FileError{FileErrorKind::OpenFailed, SystemError(err)};
    }
    DatabaseFile file;
    file.fd_ = fd;
    file.path_ = path;
    return file;
}

Result<DatabaseHeader, FileError> DatabaseFile::readHeader()
{
    if (fd_ < 0)
        return FileError{FileErrorKind::ReadFailed, SystemError(EBADF)};
    auto bytes = ReadOpenFile(fd_, kDatabaseHeaderSize);
    if (!bytes)
        return bytes.error();
    return ParseHeader(bytes->view());
}

Result<VesselDatabase, FileError> DatabaseFile::load(const DatabaseHeader &header, const Progress &progress)
{
    if (fd_ < 0)
        return FileError{FileErrorKind::ReadFailed, SystemError(EBADF)};
    // Open looked at the size; a file that grows meanwhile is read no further.
    auto bytes = ReadOpenFile(fd_, kMaxDatabaseFileSize);
    if (!bytes)
        return bytes.error();
    return ParseBody(bytes->view(), header, progress);
}

std::optional<FileError> DatabaseFile::save(VesselDatabase &db, const Progress &progress, const IoHooks *hooks,
                                            const std::function<void()> &beforeReplace)
{
    if (fd_ < 0)
        return FileError{FileErrorKind::WriteFailed, SystemError(EBADF)};
    // A model the loader would refuse must not replace a file it accepts.
    if (auto fault = ModelFault(db))
        return FileError{FileErrorKind::WriteFailed, "The database in memory is inconsistent (" + *fault + ")."};
    struct stat held {};
    if (::fstat(fd_, &held) != 0)
        return FileError{FileErrorKind::WriteFailed, SystemError(errno)};
    const std::string bytes = SerializeDatabase(db, progress);

    // A link's target is written beside itself, so the link stays a link;
    // the companions stay beside the link, in the vessel's folder.
    auto target = DatabaseWriteTarget(path_);
    if (!target)
        return target.error();
    AtomicWrite out(*target, hooks);
    if (auto error = out.create()) {
        // A folder that refuses new files (one set up for sharing that way,
        // or another user's) still lets the file itself be written, as the
        // log-in warned: the only way left to keep the run's work. Never
        // into a file that no longer has the name, where it would be lost.
        const int err = out.errorNumber();
        struct stat named {};
        if ((err == EACCES || err == EPERM) && ::stat(path_.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino) {
            if (held.st_nlink > 1)
                return FileError{FileErrorKind::WriteFailed,
                                 "The folder takes no new file, and the database file has other names (hard links) "
                                 "that a rewrite in place would change too."};
            if (beforeReplace)
                beforeReplace();
            return RewriteInPlace(fd_, bytes, hooks);
        }
        return error;
    }
    // The new file takes the database's owner, group and permissions (the
    // password is in it) and is complete on disk before anything else moves.
    if (auto error = out.write(bytes, &held))
        return error;
    // The file as it was becomes NAME.kbz.bak, so that a wrong change saved
    // by mistake can still be undone by hand. When that fails the save fails
    // with the database file untouched.
    if (auto error = KeepPreviousVersion(fd_, *target, CompanionPath(path_, Companion::PreviousVersion), hooks))
        return error;
    if (beforeReplace)
        beforeReplace();
    int newFd = -1;
    if (auto error = out.commit(&newFd))
        return error;
    ::close(fd_);
    fd_ = newFd;
    return std::nullopt;
}

SaveCheck DatabaseFile::checkSave(const IoHooks *hooks) const
{
    if (fd_ < 0)
        return SaveCheck::Of(SaveRisk::CannotWrite, SystemError(EBADF));
    return CheckSave(fd_, path_, hooks);
}

std::optional<FileError> SaveDatabaseAs(VesselDatabase &db, const std::string &path, const Progress &progress,
                                        const IoHooks *hooks)
{
    if (auto fault = ModelFault(db))
        return FileError{FileErrorKind::WriteFailed, "The database in memory is inconsistent (" + *fault + ")."};
    // Held locked while it is replaced, so that no other program has it open
    // meanwhile; a missing or unreadable file is simply made anew.
    // A named pipe, device or folder of that name is never replaced.
    auto existing = DatabaseFile::Open(path);
    if (!existing &&
        (existing.error().kind == FileErrorKind::Locked || existing.error().kind == FileErrorKind::NotAFile))
        return existing.error();
    auto target = DatabaseWriteTarget(path);
    if (!target)
        return target.error();
    return WriteFileAtomically(*target, SerializeDatabase(db, progress), hooks);
}

void DatabaseFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace kbz
