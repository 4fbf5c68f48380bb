#pragma once
// A station's way to a shared server that may be away: every record is
// first committed to a local SQLite outbox, then everything in the outbox
// is sent, oldest first; what the server took leaves the outbox. A record is
// never lost: while the server does not answer, records wait in the outbox
// and go with the next record, or the next look-up, once it answers again.

#include "records/postgres_store.h"
#include "records/sqlite_store.h"

#include <chrono>
#include <filesystem>

namespace nv::records {

class ServerStore : public RecordStore {
public:
    // Throws RecordError when the outbox cannot be opened; the server is
    // not asked until the first record or look-up.
    ServerStore(const std::string& url, const std::filesystem::path& outbox);

    AddOutcome add(const UnitRecord& record) override;
    // From the server, after sending what waits; throws RecordError (saying
    // how many records wait) when the server does not answer.
    std::vector<UnitRecord> find(const RecordFilter& filter) override;
    std::string where() const override { return m_server.where(); }

    // Sends what waits; returns what still waits and why.
    AddOutcome send();
    PostgresStore& server() { return m_server; }

private:
    SqliteStore m_outbox;
    PostgresStore m_server;
    std::mutex m_sending;
    // After the server did not answer, records go to the outbox alone for a
    // while, so that a station does not wait for the server on every unit.
    std::chrono::steady_clock::time_point m_quietUntil{};
    std::string m_lastProblem;
};

} // namespace nv::records
