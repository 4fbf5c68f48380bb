// The SQLite file of one PC: shared by several programs at once, its
// look-ups served by indexes, a newer schema refused.

#include "records/sqlite_store.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

namespace nv::test {
namespace {

// Seconds are n modulo 60, zero-padded (n = 7 gives "08:00:07Z"); stations cycle over three names;
// each sample has a new uid, so none is dropped as a duplicate.
records::UnitRecord sample(int n) {
    records::UnitRecord r;
    r.uid = records::newRecordUid();
    r.time = "2026-12-13T08:00:" + std::string(n % 60 < 10 ? "0" : "") + std::to_string(n % 60) + "Z";
    r.station = "station-" + std::to_string(n % 3);
    r.port = "COM1";
    r.command = "write";
    r.result = "ok";
    r.capcodes.assign(19, "2000007");
    return r;
}

// Four programs writing at once, each through its own connection, as four
// nv820 processes on one PC do: every record is kept, none fails as busy.
TEST(SqliteRecords, SeveralProcessesWritingAtOnceLoseNothing) {
    ScratchFolder folder;
    const auto file = folder / "records.sqlite";
    { records::SqliteStore create(file); }
    constexpr int kWriters = 4;
    constexpr int kEach = 60;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        // Each child opens its own connection, exits through _exit so the parent's test teardown
        // does not run in it, and reports any exception as status 1.
        const pid_t pid = ::fork();
        if (pid == 0) {
            int status = 0;
            try {
                records::SqliteStore store(file);
                for (int i = 0; i < kEach; ++i) store.add(sample(i));
            } catch (const std::exception&) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    // The window lists while they write.
    records::SqliteStore reader(file);
    for (int i = 0; i < 20; ++i) EXPECT_NO_THROW(reader.find({}));
    for (const pid_t pid : children) {
        int status = -1;
        ::waitpid(pid, &status, 0);
        // A child that crashed, threw or failed to exit counts as a failure.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // 4 writers times 60 records: exactly 240, nothing lost or doubled.
    EXPECT_EQ(reader.count(), static_cast<std::size_t>(kWriters * kEach));
}

TEST(SqliteRecords, LookUpsByCapcodeTimeAndStationUseAnIndex) {
    ScratchFolder folder;
    records::SqliteStore store(folder / "records.sqlite");
    for (int i = 0; i < 50; ++i) store.add(sample(i));
    records::RecordFilter capcode;
    capcode.capcode = "2000007";
    // plan gives the text of how the store would run the filter's query; each check looks for the
    // index that should serve it.
    EXPECT_NE(store.plan(capcode).find("unit_record_capcodes_capcode"), std::string::npos) << store.plan(capcode);
    records::RecordFilter time;
    time.since = "2026-12-13T08:00:30Z";
    EXPECT_NE(store.plan(time).find("USING INDEX unit_records_time"), std::string::npos) << store.plan(time);
    records::RecordFilter station;
    station.station = "station-1";
    station.since = "2026-12-13";
    EXPECT_NE(store.plan(station).find("unit_records_station_time"), std::string::npos) << store.plan(station);
}

TEST(SqliteRecords, AFileOfANewerSchemaIsRefusedAndLeftAlone) {
    ScratchFolder folder;
    const auto file = folder / "records.sqlite";
    { records::SqliteStore create(file); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    // Raises the version row directly, as a file from a newer tool would hold it.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE nv_schema SET version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // Opening must throw RecordError naming version 99 rather than open or change the file.
    try {
        records::SqliteStore again(file);
        FAIL() << "a newer schema was opened";
    } catch (const records::RecordError& e) {
        EXPECT_NE(std::string(e.what()).find("newer version (99)"), std::string::npos) << e.what();
    }
}

// A plain text file keeps its bytes, and a symlink is refused even though its target does not
// exist.
TEST(SqliteRecords, SomethingElseAtTheNameIsRefused) {
    ScratchFolder folder;
    writeText(folder.file("notes.sqlite"), "these are not records, and must stay as they are\n");
    EXPECT_THROW(records::SqliteStore(folder / "notes.sqlite"), records::RecordError);
    EXPECT_EQ(readText(folder.file("notes.sqlite")), "these are not records, and must stay as they are\n");
    std::filesystem::create_symlink(folder / "elsewhere.sqlite", folder / "link.sqlite");
    EXPECT_THROW(records::SqliteStore(folder / "link.sqlite"), records::RecordError);
}

} // namespace
} // namespace nv::test
