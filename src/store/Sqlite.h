#pragma once
// A small RAII layer over SQLite's C API, for the maintenance history. Inside
// the history code a failed call throws SqlException; the history's public
// functions catch it and hand back a typed error, so nothing thrown crosses
// the core's boundary.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kbz::sql {

class SqlException : public std::runtime_error {
public:
    SqlException(int code, const std::string &message) : std::runtime_error(message), code_(code) {}
    // SQLite's primary result code (SQLITE_BUSY, SQLITE_NOTADB, ...).
    int code() const { return code_; }

private:
    int code_;
};

// How a database is opened.
struct OpenOptions {
    bool create = false;   // a missing file is made (not with readOnly)
    bool readOnly = false; // opened for reading only
    // Read as a file on read-only media: no lock taken, and nothing beside
    // the file (a log, a rollback journal) looked at or made. For reading a
    // file whose neighbours are not to be trusted or touched.
    bool asItIs = false;
    // Every statement is interrupted (SQLITE_INTERRUPT) once it has run this
    // long, so that no file, however it was made, can keep a caller waiting.
    std::chrono::milliseconds deadline{5000};
};

class Database {
public:
    Database() = default;
    Database(Database &&other) noexcept;
    Database &operator=(Database &&other) noexcept;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;
    ~Database();

    // Opens path; create makes a missing file, readOnly opens it for reading
    // only. Throws SqlException.
    static Database Open(const std::string &path, bool create, bool readOnly);
    static Database Open(const std::string &path, const OpenOptions &options);

    bool isOpen() const { return db_ != nullptr; }
    // Runs statements that return no rows. Throws SqlException.
    void exec(const std::string &sql);
    void setBusyTimeout(int milliseconds);
    std::int64_t lastInsertRowId() const;
    sqlite3 *handle() const { return db_; }
    void close();

    // Throws SqlException for the result code rc of the last call.
    [[noreturn]] void fail(int rc) const;

    // Replaces this database's content with the whole of source's, as one
    // consistent state even while another connection writes it (SQLite's
    // backup). Throws SqlException.
    void copyFrom(const Database &source);

    // The deadline of the statement about to run starts now.
    void startClock() const;

private:
    struct Clock {
        std::chrono::milliseconds deadline{5000};
        std::chrono::steady_clock::time_point started;
    };
    static int Expired(void *clock);

    sqlite3 *db_ = nullptr;
    // Where SQLite's progress handler looks; it stays put when the Database
    // moves.
    std::unique_ptr<Clock> clock_;
};

class Statement {
public:
    Statement(const Database &db, std::string_view sql);
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    // Parameters count from 1, as in SQLite.
    void bind(int index, std::int64_t value);
    void bind(int index, std::string_view utf8);
    void bindReal(int index, double value);
    void bindNull(int index);
    void bindOptional(int index, const std::optional<std::string> &utf8);
    // A row is ready: true; done: false. Throws SqlException.
    bool step();
    void reset();

    // Columns count from 0.
    bool isNull(int column) const;
    std::int64_t int64(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;

private:
    const Database &db_;
    sqlite3_stmt *stmt_ = nullptr;
    bool running_ = false; // stepped since it was prepared or reset
};

// BEGIN IMMEDIATE on construction: the write lock is taken at once, so a
// second writer waits (busy timeout) or fails before anything is done. Rolled
// back unless committed.
class Transaction {
public:
    explicit Transaction(Database &db);
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    ~Transaction();
    void commit();
    // Leaves the transaction open for its database's caller to end.
    void release() { done_ = true; }

private:
    Database &db_;
    bool done_ = false;
};

} // namespace kbz::sql
