#include "store/Sqlite.h"

#include "store/SafeOpen.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <utility>

namespace kbz::sql {

Database::Database(Database &&other) noexcept : db_(std::exchange(other.db_, nullptr)), clock_(std::move(other.clock_))
{
}

Database &Database::operator=(Database &&other) noexcept
{
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        clock_ = std::move(other.clock_);
    }
    return *this;
}

Database::~Database()
{
    close();
}

void Database::close()
{
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

Database Database::Open(const std::string &path, bool create, bool readOnly)
{
    OpenOptions options;
    options.create = create;
    options.readOnly = readOnly;
    return Open(path, options);
}

namespace {

// A path as an SQLite URI's file name: every byte but the plainest written
// as %XX, so that nothing in a name is read as a parameter.
std::string UriOf(const std::string &path)
{
    std::string uri = "file:";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?immutable=1";
}

} // namespace

int Database::Expired(void *clock)
{
    const auto *c = static_cast<const Clock *>(clock);
    return std::chrono::steady_clock::now() - c->started > c->deadline ? 1 : 0;
}

void Database::startClock() const
{
    if (clock_)
        clock_->started = std::chrono::steady_clock::now();
}

Database Database::Open(const std::string &path, const OpenOptions &options)
{
    const bool readOnly = options.readOnly || options.asItIs;
    // SQLite opens the file and its -wal, -shm and -journal itself, with
    // blocking opens: each is looked at first, so that a named pipe or a
    // device in its place is refused rather than waited on, and nothing is
    // written through a link or into a file that other names share.
    if (path != ":memory:")
        if (auto refused = CheckSqliteFiles(path, !readOnly)) {
            // Said inside the history's own sentence: without its full stop.
            std::string why = refused->detail;
            if (!why.empty() && why.back() == '.')
                why.pop_back();
            throw SqlException(SQLITE_CANTOPEN, why);
        }
    Database db;
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (options.create && !readOnly)
        flags |= SQLITE_OPEN_CREATE;
    // The journal belongs to one process's run at a time; no shared cache,
    // and no URI interpretation of a file name that happens to hold "file:"
    // (a file read as it is is named by a URI made here).
    flags |= SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    if (options.asItIs)
        flags |= SQLITE_OPEN_URI;
    const int rc = sqlite3_open_v2(options.asItIs ? UriOf(path).c_str() : path.c_str(), &db.db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db.db_ ? sqlite3_errmsg(db.db_) : sqlite3_errstr(rc);
        throw SqlException(rc & 0xff, message);
    }
    sqlite3_extended_result_codes(db.db_, 0);
    // What a file's own schema may do is limited to what this program asks
    // of it: no function with side effects from its views or triggers, and
    // no writing of the schema itself.
    sqlite3_db_config(db.db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db.db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // A crafted file can make a plain query run for ever (a cycle in its
    // pages, a table of millions of rows): every statement has its deadline.
    db.clock_ = std::make_unique<Clock>();
    db.clock_->deadline = options.deadline;
    db.clock_->started = std::chrono::steady_clock::now();
    sqlite3_progress_handler(db.db_, 1000, &Database::Expired, db.clock_.get());
    return db;
}

void Database::fail(int rc) const
{
    throw SqlException(rc & 0xff, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
}

void Database::copyFrom(const Database &source)
{
    sqlite3_backup *copy = sqlite3_backup_init(db_, "main", source.db_, "main");
    if (!copy)
        fail(sqlite3_errcode(db_));
    const int stepped = sqlite3_backup_step(copy, -1);
    const int finished = sqlite3_backup_finish(copy);
    if (stepped != SQLITE_DONE)
        fail(stepped);
    if (finished != SQLITE_OK)
        fail(finished);
}

void Database::exec(const std::string &sql)
{
    startClock();
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

void Database::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(db_, milliseconds);
}

std::int64_t Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(db_);
}

Statement::Statement(const Database &db, std::string_view sql) : db_(db)
{
    const int rc = sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK)
        db.fail(rc);
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

void Statement::bind(int index, std::int64_t value)
{
    const int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK)
        db_.fail(rc);
}

void Statement::bindReal(int index, double value)
{
    const int rc = sqlite3_bind_double(stmt_, index, value);
    if (rc != SQLITE_OK)
        db_.fail(rc);
}

void Statement::bind(int index, std::string_view utf8)
{
    const int rc = sqlite3_bind_text64(stmt_, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        db_.fail(rc);
}

void Statement::bindNull(int index)
{
    const int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK)
        db_.fail(rc);
}

void Statement::bindOptional(int index, const std::optional<std::string> &utf8)
{
    if (utf8)
        bind(index, std::string_view(*utf8));
    else
        bindNull(index);
}

bool Statement::step()
{
    if (!running_)
        db_.startClock();
    running_ = true;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    db_.fail(rc);
}

void Statement::reset()
{
    running_ = false;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t Statement::int64(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

std::string Statement::text(int column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::optional<std::string> Statement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

Transaction::Transaction(Database &db) : db_(db)
{
    db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (!done_)
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    db_.exec("COMMIT");
    done_ = true;
}

} // namespace kbz::sql
