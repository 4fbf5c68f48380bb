/*
 * Keeps each record in the local outbox first, then drains the outbox to the server in batches
 * under one mutex. After a failed send the server is left alone for 20 seconds, while add only
 * reports what waits. find clears that pause, so a look-up always tries the server.
 */
#include "records/server_store.h"

namespace nv::records {

namespace {
constexpr std::size_t kBatch = 500;
constexpr auto kQuietAfterFailure = std::chrono::seconds(20);
} // namespace

ServerStore::ServerStore(const std::string& url, const std::filesystem::path& outbox) : m_outbox(outbox), m_server(url) {}

AddOutcome ServerStore::send() {
    std::lock_guard lock(m_sending);
    AddOutcome outcome;
    // Inside the pause the server is not asked, and the last problem is reported again.
    if (std::chrono::steady_clock::now() < m_quietUntil) {
        outcome.waiting = m_outbox.count();
        outcome.serverProblem = m_lastProblem;
        return outcome;
    }
    try {
        for (;;) {
            // Batches of at most 500, oldest first, until the outbox is empty.
            const std::vector<UnitRecord> batch = m_outbox.oldest(kBatch);
            if (batch.empty()) break;
            m_server.addAll(batch);
            std::vector<long long> ids;
            for (const UnitRecord& r : batch) ids.push_back(r.id);
            // Should this fail after the server took them, they are sent
            // again later, and the server skips them by their uid.
            m_outbox.remove(ids);
        }
        m_lastProblem.clear();
    } catch (const RecordError& e) {
        // Batches the server took before the failure have left the outbox; the rest stay for the
        // next send.
        m_lastProblem = e.what();
        m_quietUntil = std::chrono::steady_clock::now() + kQuietAfterFailure;
    }
    outcome.waiting = m_outbox.count();
    outcome.serverProblem = m_lastProblem;
    return outcome;
}

AddOutcome ServerStore::add(const UnitRecord& record) {
    m_outbox.add(record);
    return send();
}

std::vector<UnitRecord> ServerStore::find(const RecordFilter& filter) {
    {
        // A look-up asks the server at once, whatever happened before.
        std::lock_guard lock(m_sending);
        m_quietUntil = {};
    }
    const AddOutcome sent = send();
    try {
        return m_server.find(filter);
    } catch (const RecordError& e) {
        // sent.waiting is the count right after this send.
        throw RecordError(std::string(e.what()) + "; " + std::to_string(sent.waiting) +
                          " record(s) of this station wait for it in " + m_outbox.where());
    }
}

} // namespace nv::records
