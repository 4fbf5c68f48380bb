// Every unit a command touches is recorded, and nv820 records finds it
// again: in the PC's SQLite file, and on a line's PostgreSQL server, also
// when that server is away for a while.

#include "cli_rig.h"
#include "records/postgres_rig.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>

namespace nv::test {
namespace {

// Every nv820 these tests run, in-process or as a program, keeps its records
// in the build folder, never in the records of the user running the tests.
const bool kRecordsKeptAside = [] { return ::setenv("NV820_RECORDS", NV_TEST_RECORDS, 0) == 0; }();

// Puts "records --json" in front of the given arguments, expects exit 0 and parses what the
// command prints.
nlohmann::json listed(CliRig& rig, std::vector<std::string> args) {
    args.insert(args.begin(), {"records", "--json"});
    const CliRun r = rig.run(args);
    EXPECT_EQ(r.code, 0) << r.err;
    return nlohmann::json::parse(r.out);
}

// The third unit is silent, so the three-port write ends with exit 3, yet all three units are
// recorded, along with the read before them: four records.
TEST(CliRecordStore, EachUnitOfACommandIsRecordedWithWhatItWasGiven) {
    ASSERT_TRUE(kRecordsKeptAside);
    sim::Faults silent;
    silent.silent = true;
    CliRig rig({sim::Faults{}, sim::Faults{}, silent});
    const std::string store = rig.file("records.sqlite");
    const std::string table = rig.file("unit.tbl");
    ASSERT_EQ(rig.run({"--records", store, "read", "--port", "COM1", "-o", table}).code, 0);
    const CliRun written = rig.run({"--records", store, "--attempts", "2", "write", "--no-backup", "--port", "COM1",
                                    "--port", "COM2", "--port", "COM3", table});
    EXPECT_EQ(written.code, 3) << written.err;

    const nlohmann::json all = listed(rig, {"--records", store});
    ASSERT_EQ(all.size(), 4u) << all.dump(1);
    EXPECT_EQ(all[0]["command"], "read");
    // Filtered to successes in the last hour, the read comes first, so the two good writes are
    // rows 1 and 2.
    const nlohmann::json writes = listed(rig, {"--records", store, "--result", "ok", "--since", "1h"});
    ASSERT_EQ(writes.size(), 3u);
    for (const auto& w : {writes[1], writes[2]}) {
        EXPECT_EQ(w["command"], "write");
        EXPECT_EQ(w["table_file"], table);
        EXPECT_EQ(w["model"], "NV820Dizi");
        EXPECT_EQ(w["capcodes"].size(), 19u);
        EXPECT_EQ(w["table_sha256"].get<std::string>().size(), 64u);
        EXPECT_EQ(w["firmware"], "1.05");
    }
    // Both units got the same bytes.
    EXPECT_EQ(writes[1]["table_sha256"], writes[2]["table_sha256"]);
    const std::string capcode = writes[1]["capcodes"][4];
    // Key 5's capcode is found in three of the four records.
    EXPECT_EQ(listed(rig, {"--records", store, "--capcode", capcode}).size(), 3u);
    // An eight-character prefix of the hash is enough to match, and it finds two records.
    EXPECT_EQ(listed(rig, {"--records", store, "--table-sha", writes[1]["table_sha256"].get<std::string>().substr(0, 8)}).size(), 2u);
    const nlohmann::json failed = listed(rig, {"--records", store, "--port", "COM3"});
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]["result"], "no-handshake");
    EXPECT_EQ(failed[0]["unit_state"], "as it was (nothing written)");

    // The same as CSV, and as a report.
    const CliRun csv = rig.run({"--records", store, "records", "--csv", "--port", "COM3"});
    // The header is everything up to the first CR, since CSV lines end in CRLF.
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\r')), "time,station,user,port,device,adapter,adapter_serial,command,"
                                                     "table_file,table_sha256,capcodes,frequency_hz,firmware,model,"
                                                     "result,detail,unit_state,backup,seconds,tool_version,uid");
    const std::string report = rig.file("report.html");
    ASSERT_EQ(rig.run({"--records", store, "records", "--report", report}).code, 0);
    EXPECT_NE(readText(report).find("no-handshake"), std::string::npos);
    // A second report to the same path is refused with exit 2.
    EXPECT_EQ(rig.run({"--records", store, "records", "--report", report}).code, 2) << "an existing report is kept";

    // --no-records keeps none.
    ASSERT_EQ(rig.run({"--records", store, "--no-records", "identify", "--port", "COM1"}).code, 0);
    EXPECT_EQ(listed(rig, {"--records", store}).size(), 4u);
}

TEST(CliRecordStore, WrongFiltersAndAnUnusableStoreTouchNothing) {
    CliRig rig;
    // A --since the command cannot parse, and a capcode above 2097151, are both refused with exit
    // 2.
    EXPECT_EQ(rig.run({"records", "--since", "last tuesday"}).code, 2);
    EXPECT_EQ(rig.run({"records", "--capcode", "12345678"}).code, 2);
    writeText(rig.file("notes.txt"), "not a database\n");
    // A file that is not a database is refused before the unit is asked anything.
    const CliRun r = rig.run({"--records", rig.file("notes.txt"), "identify", "--port", "COM1"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("nothing was touched"), std::string::npos) << r.err;
    EXPECT_EQ(rig.unit(0).withUnit([](sim::SimulatedUnit& u) { return u.requestCount(); }), 0u);
}

TEST(CliRecordStore, AStationWritesToTheLineServerAndKeepsRecordsWhileItIsAway) {
    PostgresDatabase db;
    NV_NEED_POSTGRES(db);
    CliRig rig;
    ScratchFolder data;
    ::setenv("XDG_DATA_HOME", data.str().c_str(), 1);
    const std::string table = rig.file("unit.tbl");
    ASSERT_EQ(rig.run({"--records", db.url(), "read", "--port", "COM1", "-o", table}).code, 0);
    const nlohmann::json onServer = listed(rig, {"--records", db.url()});
    ASSERT_EQ(onServer.size(), 1u);
    EXPECT_EQ(onServer[0]["command"], "read");

    // Port 1 answers nothing: the server is away.
    const std::string away = "postgresql://nv820@127.0.0.1:1/none";
    // With the server away the write still succeeds, and its record is kept on the station until
    // the server can take it.
    const CliRun r = rig.run({"--records", away, "write", "--no-backup", "--port", "COM1", table});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("recorded locally; 1 record waiting for the server"), std::string::npos) << r.out;
    // Looking records up needs the server, so the lookup fails with exit 3 and reports how many
    // records are waiting.
    const CliRun lookUp = rig.run({"--records", away, "records"});
    EXPECT_EQ(lookUp.code, 3);
    EXPECT_NE(lookUp.err.find("1 record(s) of this station wait"), std::string::npos) << lookUp.err;
    ::unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace nv::test
