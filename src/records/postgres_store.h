#pragma once
// The records on a PostgreSQL server shared by a line of stations, through
// libpq. One connection, made on first use and made again after the server
// went away; records go in batches, each batch one transaction, and a
// record the server has already (same uid, e.g. sent again after an answer
// was lost) is skipped.

#include "records/record_store.h"

#include <mutex>

struct pg_conn;

namespace nv::records {

class PostgresStore : public RecordStore {
public:
    // Only remembers the address; nothing is connected until first use.
    explicit PostgresStore(std::string url);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    // Connects when need be, and creates or upgrades the tables on first
    // use; throws RecordError when the server cannot be reached or refuses.
    void connect();
    // Every record in one transaction; throws RecordError (nothing kept).
    void addAll(const std::vector<UnitRecord>& records);

    AddOutcome add(const UnitRecord& record) override;
    std::vector<UnitRecord> find(const RecordFilter& filter) override;
    std::string where() const override;
    // The server's plan for a filter's query (benchmarks, tests).
    std::string plan(const RecordFilter& filter);

private:
    void connectLocked();
    void exec(const std::string& sql);
    void upgrade();
    [[noreturn]] void fail(const std::string& what);

    std::string m_url;
    pg_conn* m_conn = nullptr;
    bool m_upgraded = false;
    std::mutex m_mutex;
};

// The address without its password, for messages.
std::string withoutPassword(const std::string& url);

} // namespace nv::records
