// A station whose server is away keeps every record in its outbox and sends
// them when the server answers again: against a real PostgreSQL server of
// the test's own, stopped and started again on the same address.

#include "records/server_store.h"
#include "support/temp_folder.h"
#include "postgres_rig.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace nv::test {
namespace {

records::UnitRecord unitAt(const std::string& port) {
    records::UnitRecord r;
    r.uid = records::newRecordUid();
    r.time = records::utcText(std::chrono::system_clock::now());
    r.station = "line-7";
    r.port = port;
    r.command = "write";
    r.result = "ok";
    r.capcodes.assign(19, "2000007");
    return r;
}

int serverScript(const std::string& action, const std::string& state) {
    return std::system((std::string(NV_POSTGRES_SCRIPT) + " " + action + " " + state + " >/dev/null").c_str());
}

TEST(ServerOutbox, RecordsWaitWhileTheServerIsAwayAndGoWhenItAnswers) {
    if (sharedPostgres().empty())
        GTEST_SKIP() << "no PostgreSQL server: run through ctest, which starts one (tests/records/postgres_server.sh)";
    ScratchFolder folder;
    const std::string state = folder.file("server.state");
    ASSERT_EQ(serverScript("start", state), 0);
    const std::string url = postgresAddress(state);

    {
        records::ServerStore station(url, folder / "outbox.sqlite");
        EXPECT_EQ(station.add(unitAt("COM1")).waiting, 0u);

        // The server goes away: the records stay in the outbox, each one
        // committed there, and the count says how many wait.
        ASSERT_EQ(serverScript("pause", state), 0);
        const records::AddOutcome first = station.add(unitAt("COM2"));
        EXPECT_EQ(first.waiting, 1u);
        EXPECT_FALSE(first.serverProblem.empty());
        EXPECT_EQ(station.add(unitAt("COM3")).waiting, 2u);
        EXPECT_THROW(station.find({}), records::RecordError);
    }
    {
        // Another run of the tool, after the server is back: what waited
        // goes first, then the new record, nothing twice.
        ASSERT_EQ(serverScript("resume", state), 0);
        records::ServerStore station(url, folder / "outbox.sqlite");
        EXPECT_EQ(station.add(unitAt("COM4")).waiting, 0u);
        const auto rows = station.find({});
        std::vector<std::string> ports;
        for (const auto& r : rows) ports.push_back(r.port);
        EXPECT_EQ(ports, (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4"}));
    }
    EXPECT_EQ(records::SqliteStore(folder / "outbox.sqlite").count(), 0u);
    serverScript("stop", state);
}

} // namespace
} // namespace nv::test
