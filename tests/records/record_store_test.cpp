// The same questions asked of each store: the SQLite file and the
// PostgreSQL server must keep and find records alike.

#include "records/postgres_store.h"
#include "records/sqlite_store.h"
#include "support/temp_folder.h"
#include "postgres_rig.h"

#include <gtest/gtest.h>

#include <memory>

namespace nv::test {
namespace {

using records::RecordFilter;
using records::UnitRecord;

// Each call draws a new uid, so two calls make distinct records; only key 0's capcode varies, key
// 1 is always 1234561 and the rest "-", and the table name's quotes check that the stores escape
// it.
UnitRecord unit(const std::string& time, const std::string& station, const std::string& port, const std::string& result,
                const std::string& firstCapcode, const std::string& sha) {
    UnitRecord r;
    r.uid = records::newRecordUid();
    r.time = time;
    r.station = station;
    r.user = "operator";
    r.port = port;
    r.device = "/dev/ttyUSB0";
    r.command = "write";
    r.tableFile = "line's table \"A\".tbl";
    r.tableSha256 = sha;
    for (int key = 0; key < 19; ++key) r.capcodes.push_back(key == 0 ? firstCapcode : "-");
    r.capcodes[1] = "1234561";
    r.frequency = "451300000";
    r.result = result;
    r.seconds = 12.25;
    r.toolVersion = "1.0.5";
    return r;
}

// kShaA is all 'a', so the prefix "aaaaaa" matches it and never kShaB.
const std::string kShaA = std::string(64, 'a');
const std::string kShaB = "b" + std::string(63, '0');

// open gets both the scratch folder and the fixture's database, and each backend uses just one of
// them.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<records::RecordStore>(ScratchFolder&, PostgresDatabase&)> open;
};

// Lets gtest print a Backend by its name rather than as raw bytes.
void PrintTo(const Backend& backend, std::ostream* os) { *os << backend.name; }

class RecordStores : public ::testing::TestWithParam<Backend> {
protected:
    // The skip comes before open, so no PostgreSQL store is built over an empty URL; the four
    // seeded records span two days, two stations and three ports.
    void SetUp() override {
        if (std::string(GetParam().name) == "PostgreSQL" && db.url().empty())
            GTEST_SKIP() << "no PostgreSQL server: run through ctest, which starts one (tests/records/postgres_server.sh)";
        store = GetParam().open(folder, db);
        store->add(unit("2026-12-13T08:00:00Z", "line-1", "COM1", "ok", "2000007", kShaA));
        store->add(unit("2026-12-13T09:30:00Z", "line-1", "COM2", "refused", "0000008", kShaA));
        store->add(unit("2026-12-13T10:15:00Z", "line-2", "COM1", "ok", "2000007", kShaB));
        store->add(unit("2026-12-14T07:00:00Z", "line-2", "COM3", "no-handshake", "-", kShaB));
    }
    ScratchFolder folder;
    PostgresDatabase db;
    std::unique_ptr<records::RecordStore> store;
};

// Takes characters 8 to 15 of the time text, e.g. "2026-12-13T08:00:00Z" gives "13T08:00", the
// form the expected lists use.
std::vector<std::string> timesOf(const std::vector<UnitRecord>& rows) {
    std::vector<std::string> times;
    for (const UnitRecord& r : rows) times.push_back(r.time.substr(8, 8));
    return times;
}

TEST_P(RecordStores, EachFilterFindsItsRecordsOldestFirst) {
    struct Case {
        const char* name;
        RecordFilter filter;
        std::vector<std::string> times;  // day and hour: "13T08:00"
    };
    RecordFilter since;
    since.since = "2026-12-13T09:30:00Z";
    RecordFilter until;
    until.until = "2026-12-13T10:15:00Z";
    RecordFilter station;
    station.station = "line-2";
    RecordFilter port;
    port.port = "COM1";
    RecordFilter capcode;
    capcode.capcode = "2000007";
    RecordFilter anyKey;
    anyKey.capcode = "1234561";
    RecordFilter result;
    result.result = "refused";
    RecordFilter wholeSha;
    wholeSha.tableSha = kShaB;
    RecordFilter shaStart;
    shaStart.tableSha = "aaaaaa";
    // A limit keeps the newest records, yet they come back oldest first.
    RecordFilter newest;
    newest.limit = 2;
    RecordFilter combined;
    combined.station = "line-1";
    combined.capcode = "2000007";
    // A bare day as until; line-1 with capcode 2000007 already leaves only the 13T08:00 record.
    combined.until = "2026-12-14";
    // A capcode filter matches any key, so 1234561, key 1 of every record, finds all four.
    const std::vector<Case> cases{
        {"all", {}, {"13T08:00", "13T09:30", "13T10:15", "14T07:00"}},
        {"since (inclusive)", since, {"13T09:30", "13T10:15", "14T07:00"}},
        {"until (exclusive)", until, {"13T08:00", "13T09:30"}},
        {"station", station, {"13T10:15", "14T07:00"}},
        {"port", port, {"13T08:00", "13T10:15"}},
        {"capcode of key 1", capcode, {"13T08:00", "13T10:15"}},
        {"capcode of key 2", anyKey, {"13T08:00", "13T09:30", "13T10:15", "14T07:00"}},
        {"result", result, {"13T09:30"}},
        {"whole SHA-256", wholeSha, {"13T10:15", "14T07:00"}},
        {"SHA-256 start", shaStart, {"13T08:00", "13T09:30"}},
        {"newest two", newest, {"13T10:15", "14T07:00"}},
        {"several at once", combined, {"13T08:00"}},
    };
    // The case name goes with each failure, since all cases share one test.
    for (const Case& c : cases) EXPECT_EQ(timesOf(store->find(c.filter)), c.times) << c.name;
}

TEST_P(RecordStores, ARecordComesBackAsItWentIn) {
    RecordFilter f;
    f.result = "refused";
    const std::vector<UnitRecord> rows = store->find(f);
    ASSERT_EQ(rows.size(), 1u);
    const UnitRecord& r = rows[0];
    EXPECT_EQ(r.tableFile, "line's table \"A\".tbl");
    EXPECT_EQ(r.capcodes.size(), 19u);
    // Stored as seeded; the filter found this record by its result alone.
    EXPECT_EQ(r.capcodes[0], "0000008");
    EXPECT_EQ(r.capcodes[18], "-");
    EXPECT_DOUBLE_EQ(r.seconds, 12.25);
    EXPECT_EQ(r.user, "operator");
    EXPECT_EQ(r.frequency, "451300000");
    // The uid keeps its 32 characters, and the store sets a nonzero id of its own.
    EXPECT_EQ(r.uid.size(), 32u);
    EXPECT_NE(r.id, 0);
}

// The same uid added twice counts once: three records with 2000007 are the two seeded plus this
// one.
TEST_P(RecordStores, ARecordSentTwiceIsKeptOnce) {
    UnitRecord r = unit("2026-12-15T00:00:00Z", "line-3", "COM9", "ok", "2000007", kShaA);
    store->add(r);
    store->add(r);
    RecordFilter f;
    f.station = "line-3";
    EXPECT_EQ(store->find(f).size(), 1u);
    RecordFilter c;
    c.capcode = "2000007";
    EXPECT_EQ(store->find(c).size(), 3u);
}

// Empty prefix; the name generator gives the suffixes "SQLite" and "PostgreSQL".
INSTANTIATE_TEST_SUITE_P(
    , RecordStores,
    ::testing::Values(Backend{"SQLite",
                              [](ScratchFolder& folder, PostgresDatabase&) -> std::unique_ptr<records::RecordStore> {
                                  return std::make_unique<records::SqliteStore>(folder / "records.sqlite");
                              }},
                      Backend{"PostgreSQL",
                              [](ScratchFolder&, PostgresDatabase& db) -> std::unique_ptr<records::RecordStore> {
                                  // The URL is of a database made for this fixture alone and
                                  // dropped when it ends.
                                  return std::make_unique<records::PostgresStore>(db.url());
                              }}),
    [](const ::testing::TestParamInfo<Backend>& param) { return std::string(param.param.name); });

} // namespace
} // namespace nv::test
