#pragma once
// The records in one SQLite file: the store of one PC, and the outbox of a
// station whose records go to a server. Several processes (nv820 commands,
// the window) share the file: WAL lets readers read while one writes, and a
// writer that finds the file busy waits for it (up to 15 s) rather than fail.
// Every record is committed with a full sync before add() returns.

#include "records/record_store.h"

#include <filesystem>
#include <mutex>

struct sqlite3;
struct sqlite3_stmt;

namespace nv::records {

class SqliteStore : public RecordStore {
public:
    // Opens the file, creating it and its tables, or bringing an older
    // schema up to date; throws RecordError.
    explicit SqliteStore(const std::filesystem::path& file);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    AddOutcome add(const UnitRecord& record) override;
    std::vector<UnitRecord> find(const RecordFilter& filter) override;
    std::string where() const override { return m_file.string(); }

    // For an outbox: the oldest records (at most n), their removal once the
    // server has them, and how many there are.
    std::vector<UnitRecord> oldest(std::size_t n);
    void remove(const std::vector<long long>& ids);
    std::size_t count();
    // SQLite's plan for a filter's query, one step a line (benchmarks, tests).
    std::string plan(const RecordFilter& filter);

private:
    void exec(const std::string& sql);
    void upgrade();
    std::vector<UnitRecord> readRecords(sqlite3_stmt* select);
    [[noreturn]] void fail(const std::string& what) const;

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    std::mutex m_mutex;
};

} // namespace nv::records
