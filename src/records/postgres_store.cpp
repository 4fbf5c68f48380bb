#include "records/postgres_store.h"

#include "records/schema.h"

#include <libpq-fe.h>

#include <memory>
#include <regex>

namespace nv::records {

namespace {

// A station gives up on an away server after this many seconds, unless the
// address says otherwise (connect_timeout=N).
constexpr const char* kConnectSeconds = "4";

// The same lock number on every station: two tools meeting an empty
// database create the tables once.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(820820)";

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

Result run(pg_conn* conn, const std::string& sql, const std::vector<std::string>& parameters = {}) {
    std::vector<const char*> values;
    for (const std::string& p : parameters) values.push_back(p.c_str());
    return Result(PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0),
                  &PQclear);
}

bool succeeded(const Result& r) {
    const ExecStatusType s = PQresultStatus(r.get());
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

} // namespace

std::string withoutPassword(const std::string& url) {
    // postgresql://user:secret@host/db -> postgresql://user@host/db; password=... likewise.
    static const std::regex userinfo(R"(^([a-z]+://[^:/@]*):[^@]*@)");
    static const std::regex keyword(R"(password=[^&\s]*)");
    return std::regex_replace(std::regex_replace(url, userinfo, "$1@"), keyword, "password=...");
}

PostgresStore::PostgresStore(std::string url) : m_url(std::move(url)) {}

PostgresStore::~PostgresStore() { PQfinish(m_conn); }

std::string PostgresStore::where() const { return withoutPassword(m_url); }

void PostgresStore::fail(const std::string& what) {
    const std::string why = m_conn ? trimmed(PQerrorMessage(m_conn)) : std::string("out of memory");
    // A broken connection is made anew next time.
    if (m_conn && PQstatus(m_conn) != CONNECTION_OK) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    throw RecordError("the records server " + where() + ": " + what + " failed (" + why + ")");
}

void PostgresStore::exec(const std::string& sql) {
    if (!succeeded(run(m_conn, sql))) fail(sql.substr(0, sql.find(' ', 12)));
}

void PostgresStore::connect() {
    std::lock_guard lock(m_mutex);
    connectLocked();
}

void PostgresStore::connectLocked() {
    if (m_conn && PQstatus(m_conn) != CONNECTION_OK) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    if (!m_conn) {
        // The address comes last so that what it says wins.
        const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
        const char* values[] = {kConnectSeconds, "nv820", m_url.c_str(), nullptr};
        m_conn = PQconnectdbParams(keys, values, 1);
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) fail("connecting");
        // Warnings about tables that exist already are no concern of a user's.
        PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);
    }
    if (!m_upgraded) {
        upgrade();
        m_upgraded = true;
    }
}

void PostgresStore::upgrade() {
    exec("BEGIN");
    try {
        exec(kSchemaLock);
        int version = 0;
        const Result known = run(m_conn, "SELECT to_regclass('nv_schema') IS NOT NULL");
        if (!succeeded(known)) fail("reading the schema");
        if (std::string(PQgetvalue(known.get(), 0, 0)) == "t") {
            const Result v = run(m_conn, kVersionQuery);
            if (!succeeded(v) || PQntuples(v.get()) != 1) fail("reading the schema version");
            version = std::stoi(PQgetvalue(v.get(), 0, 0));
        }
        if (version > kSchemaVersion)
            throw RecordError("the records server " + where() + " holds a newer schema (" + std::to_string(version) +
                              ") than this tool knows (" + std::to_string(kSchemaVersion) + "): use a newer tool");
        for (int v = version + 1; v <= kSchemaVersion; ++v)
            for (const std::string& sql : schemaStep(Dialect::Postgres, v)) exec(sql);
        exec("COMMIT");
    } catch (...) {
        if (m_conn) run(m_conn, "ROLLBACK");
        throw;
    }
}

void PostgresStore::addAll(const std::vector<UnitRecord>& records) {
    std::lock_guard lock(m_mutex);
    connectLocked();
    exec("BEGIN");
    try {
        const std::string insert = insertRecordSql(Dialect::Postgres);
        const std::string capcode = insertCapcodeSql(Dialect::Postgres);
        for (const UnitRecord& record : records) {
            const Result r = run(m_conn, insert, insertValues(record));
            if (!succeeded(r)) fail("adding a record");
            if (PQntuples(r.get()) == 0) continue;  // the server has it already
            const std::string id = PQgetvalue(r.get(), 0, 0);
            for (std::size_t key = 0; key < record.capcodes.size(); ++key) {
                if (record.capcodes[key] == "-") continue;
                if (!succeeded(run(m_conn, capcode, {id, std::to_string(key + 1), record.capcodes[key]})))
                    fail("adding the capcodes");
            }
        }
        exec("COMMIT");
    } catch (...) {
        if (m_conn) run(m_conn, "ROLLBACK");
        throw;
    }
}

AddOutcome PostgresStore::add(const UnitRecord& record) {
    addAll({record});
    return {};
}

std::vector<UnitRecord> PostgresStore::find(const RecordFilter& filter) {
    std::lock_guard lock(m_mutex);
    connectLocked();
    const FilterQuery q = filterQuery(Dialect::Postgres, filter);
    const Result r = run(m_conn, q.sql, q.parameters);
    if (!succeeded(r)) fail("reading the records");
    std::vector<UnitRecord> records;
    const int columns = PQnfields(r.get());
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        std::vector<std::string> values;
        for (int c = 0; c < columns; ++c) values.emplace_back(PQgetvalue(r.get(), row, c));
        records.push_back(recordFromRow(values));
    }
    return records;
}

std::string PostgresStore::plan(const RecordFilter& filter) {
    std::lock_guard lock(m_mutex);
    connectLocked();
    const FilterQuery q = filterQuery(Dialect::Postgres, filter);
    const Result r = run(m_conn, "EXPLAIN " + q.sql, q.parameters);
    if (!succeeded(r)) fail("explaining the query");
    std::string text;
    for (int row = 0; row < PQntuples(r.get()); ++row) text += std::string(PQgetvalue(r.get(), row, 0)) + "\n";
    return text;
}

} // namespace nv::records
