/*
 * Keeps records in one SQLite file, serving both as a station's own store and as the server
 * store's outbox. The constructor opens or creates the file, sets WAL, full sync and foreign keys,
 * and brings the schema up to date. Every write runs in a BEGIN IMMEDIATE transaction that is
 * rolled back on any exception. add, find, oldest, remove, count and plan hold m_mutex while they
 * use the connection. Errors leave through fail() as RecordError naming the file.
 */
#include "records/sqlite_store.h"

#include "records/schema.h"

#include <sqlite3.h>

namespace nv::records {

namespace {

// How long a call waits for another connection's lock on the file before it gets SQLITE_BUSY.
constexpr int kBusyMilliseconds = 15000;

// One prepared statement, finalized however its user leaves.
class Statement {
public:
    // A failed prepare is kept in m_rc rather than thrown, so the caller chooses the message
    // through prepared().
    Statement(sqlite3* db, const std::string& sql) { m_rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool prepared() const { return m_rc == SQLITE_OK; }
    sqlite3_stmt* get() const { return m_stmt; }
    // SQLITE_TRANSIENT makes SQLite copy the text, so the bound string may be a temporary.
    void bindText(int n, const std::string& text) {
        sqlite3_bind_text(m_stmt, n, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

// A NULL column reads as an empty text.
std::string columnValue(sqlite3_stmt* stmt, int i) {
    const unsigned char* text = sqlite3_column_text(stmt, i);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

} // namespace

SqliteStore::SqliteStore(const std::filesystem::path& file) : m_file(file) {
    // FULLMUTEX lets one connection be used from several threads; NOFOLLOW refuses a path that is
    // a symbolic link.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;
    if (sqlite3_open_v2(file.string().c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still returns a handle, which carries the message and must be
        // closed; with no handle at all, memory ran out.
        const std::string why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw RecordError("the records file " + file.string() + " could not be opened (" + why + ")");
    }
    sqlite3_busy_timeout(m_db, kBusyMilliseconds);
    try {
        // WAL: the window can list while a station writes. FULL: a record
        // is on the disk before the unit is reported done.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA foreign_keys=ON");
        upgrade();
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

SqliteStore::~SqliteStore() { sqlite3_close(m_db); }

std::vector<UnitRecord> SqliteStore::readRecords(sqlite3_stmt* select) {
    std::vector<UnitRecord> records;
    const int columns = static_cast<int>(selectColumns().size());
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < columns; ++i) row.push_back(columnValue(select, i));
        records.push_back(recordFromRow(row));
    }
    // Any result other than SQLITE_DONE is an error, and the rows already read are dropped.
    if (rc != SQLITE_DONE) fail("reading the records");
    return records;
}

void SqliteStore::fail(const std::string& what) const {
    // Always throws; the message ends with SQLite's latest error on this connection.
    throw RecordError("the records file " + m_file.string() + ": " + what + " failed (" + sqlite3_errmsg(m_db) + ")");
}

void SqliteStore::exec(const std::string& sql) {
    // Names the statement by its start, up to the first space from index 12. "CREATE TABLE
    // unit_records (..." becomes "CREATE TABLE" and "UPDATE nv_schema SET ..." becomes "UPDATE
    // nv_schema", while "BEGIN IMMEDIATE" is shown whole.
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql.substr(0, sql.find(' ', 12)));
}

void SqliteStore::upgrade() {
    // IMMEDIATE takes the write lock first: two programs opening a new file
    // at once create the tables once.
    exec("BEGIN IMMEDIATE");
    try {
        // A file without the nv_schema table counts as version 0, so a new empty file gets every
        // step from 1.
        int version = 0;
        {
            Statement known(m_db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'nv_schema'");
            if (!known.prepared()) fail("reading the schema");
            if (sqlite3_step(known.get()) == SQLITE_ROW) {
                Statement v(m_db, kVersionQuery);
                if (!v.prepared() || sqlite3_step(v.get()) != SQLITE_ROW) fail("reading the schema version");
                version = sqlite3_column_int(v.get(), 0);
            }
        }
        if (version > kSchemaVersion)
            throw RecordError("the records file " + m_file.string() + " is of a newer version (" + std::to_string(version) +
                              ") than this tool knows (" + std::to_string(kSchemaVersion) + "): use a newer tool");
        // Steps run in order inside the one transaction; a failing statement rolls all of them
        // back.
        for (int v = version + 1; v <= kSchemaVersion; ++v)
            for (const std::string& sql : schemaStep(Dialect::Sqlite, v)) exec(sql);
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

AddOutcome SqliteStore::add(const UnitRecord& record) {
    std::lock_guard lock(m_mutex);
    exec("BEGIN IMMEDIATE");
    try {
        // Stays 0 when the uid is there already: the INSERT then returns no row, and the capcodes
        // are not added again.
        long long id = 0;
        {
            Statement insert(m_db, insertRecordSql(Dialect::Sqlite));
            if (!insert.prepared()) fail("preparing the record");
            const std::vector<std::string> values = insertValues(record);
            for (std::size_t i = 0; i < values.size(); ++i) insert.bindText(static_cast<int>(i + 1), values[i]);
            const int rc = sqlite3_step(insert.get());
            if (rc == SQLITE_ROW) id = sqlite3_column_int64(insert.get(), 0);
            else if (rc != SQLITE_DONE) fail("adding the record");
        }
        if (id != 0) {
            Statement capcode(m_db, insertCapcodeSql(Dialect::Sqlite));
            if (!capcode.prepared()) fail("preparing the capcodes");
            for (std::size_t key = 0; key < record.capcodes.size(); ++key) {
                // A "-" key is not indexed. key_index is the key's 1-based position counting such
                // keys, so {"2000007", "-", "1234"} stores key_index 1 and 3.
                if (record.capcodes[key] == "-") continue;
                sqlite3_reset(capcode.get());
                sqlite3_bind_int64(capcode.get(), 1, id);
                sqlite3_bind_int(capcode.get(), 2, static_cast<int>(key + 1));
                capcode.bindText(3, record.capcodes[key]);
                if (sqlite3_step(capcode.get()) != SQLITE_DONE) fail("adding the capcodes");
            }
        }
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // A local file has no server, so nothing waits.
    return {};
}

std::vector<UnitRecord> SqliteStore::find(const RecordFilter& filter) {
    std::lock_guard lock(m_mutex);
    const FilterQuery q = filterQuery(Dialect::Sqlite, filter);
    Statement select(m_db, q.sql);
    if (!select.prepared()) fail("preparing the query");
    for (std::size_t i = 0; i < q.parameters.size(); ++i) select.bindText(static_cast<int>(i + 1), q.parameters[i]);
    return readRecords(select.get());
}

std::vector<UnitRecord> SqliteStore::oldest(std::size_t n) {
    std::lock_guard lock(m_mutex);
    // In the order they were added: the outbox sends them in that order.
    std::string columns;
    for (std::size_t i = 0; i < selectColumns().size(); ++i) columns += (i ? ", " : "") + selectColumns()[i];
    Statement select(m_db, "SELECT " + columns + " FROM unit_records ORDER BY id LIMIT " + std::to_string(n));
    if (!select.prepared()) fail("preparing the outbox query");
    return readRecords(select.get());
}

void SqliteStore::remove(const std::vector<long long>& ids) {
    std::lock_guard lock(m_mutex);
    exec("BEGIN IMMEDIATE");
    try {
        // With foreign_keys on, deleting a record also deletes its capcode rows through ON DELETE
        // CASCADE.
        Statement del(m_db, "DELETE FROM unit_records WHERE id = ?1");
        if (!del.prepared()) fail("preparing the removal");
        // One transaction for all ids: either every listed record leaves, or none does.
        for (const long long id : ids) {
            sqlite3_reset(del.get());
            sqlite3_bind_int64(del.get(), 1, id);
            if (sqlite3_step(del.get()) != SQLITE_DONE) fail("removing sent records");
        }
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::size_t SqliteStore::count() {
    std::lock_guard lock(m_mutex);
    Statement c(m_db, "SELECT count(*) FROM unit_records");
    if (!c.prepared() || sqlite3_step(c.get()) != SQLITE_ROW) fail("counting the records");
    return static_cast<std::size_t>(sqlite3_column_int64(c.get(), 0));
}

std::string SqliteStore::plan(const RecordFilter& filter) {
    std::lock_guard lock(m_mutex);
    const FilterQuery q = filterQuery(Dialect::Sqlite, filter);
    Statement explain(m_db, "EXPLAIN QUERY PLAN " + q.sql);
    if (!explain.prepared()) fail("explaining the query");
    for (std::size_t i = 0; i < q.parameters.size(); ++i) explain.bindText(static_cast<int>(i + 1), q.parameters[i]);
    std::string text;
    while (sqlite3_step(explain.get()) == SQLITE_ROW) text += columnValue(explain.get(), 3) + "\n";
    return text;
}

} // namespace nv::records
