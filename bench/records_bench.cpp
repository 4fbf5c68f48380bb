// The record store at a line's scale: 100,000 unit records written one
// committed record at a time (as stations write them), then looked up by
// capcode and by time, first in the SQLite file of one PC, then on a
// PostgreSQL server of its own (Debian's postgresql, started here as the
// tests start it); each query's time and its plan, which must name an
// index. Last, what recording costs a 16-unit write at the line rate: the
// same write with and without records, as a ratio.
//   records_bench [records]   (default 100000)

#include "cli/cli_app.h"
#include "records/postgres_store.h"
#include "records/sqlite_store.h"
#include "sim/pty_server.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Makes a directory under the system temp directory, named with a random number, and removes it
// with everything in it on destruction, ignoring any error, so each benchmark's files vanish even
// when a step returns early.
struct Folder {
    Folder() {
        std::random_device random;
        path = fs::temp_directory_path() / ("nv820-bench-" + std::to_string(random()));
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// Seconds elapsed since start, on the steady clock, as a double.
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A line of 20 stations, each unit 19 capcodes from a pool, 2,000 units a
// station a day: the records of the days it takes to reach n.
std::vector<nv::records::UnitRecord> lineRecords(std::size_t n) {
    // A fixed seed, so every run draws the same capcodes, results and durations. Only the uids
    // from newRecordUid can differ between runs.
    std::mt19937 random(820);
    std::vector<nv::records::UnitRecord> rows;
    const auto first = std::chrono::system_clock::time_point(std::chrono::seconds(1797120000));  // 2026-12-13
    for (std::size_t i = 0; i < n; ++i) {
        nv::records::UnitRecord r;
        r.uid = nv::records::newRecordUid();
        // 40,000 a day in all: one every 2.16 s.
        r.time = nv::records::utcText(first + std::chrono::milliseconds(2160 * static_cast<long long>(i)));
        // Record i belongs to station i % 20 + 1 and port i % 4 + 1. For example, record 47 is
        // line-8 on COM4.
        r.station = "line-" + std::to_string(i % 20 + 1);
        r.user = "operator";
        r.port = "COM" + std::to_string(i % 4 + 1);
        r.device = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
        r.adapter = "FTDI FT232R USB UART";
        r.adapterSerial = "A50285BI";
        r.command = "write";
        // Each run of 5000 consecutive records shares one table file and one hash. Records 0 to
        // 4999 use customer-0 and the hash suffix 10000000.
        r.tableFile = "/srv/tables/customer-" + std::to_string(i / 5000) + ".tbl";
        // 56 letters plus an eight-digit number give 64 characters.
        r.tableSha256 = std::string(56, 'a') + std::to_string(10000000 + i / 5000);
        // Nineteen capcodes per record, each from 1000000 to 1899999, so capcodes repeat across
        // records and a capcode query finds more than one record.
        for (int key = 0; key < 19; ++key) r.capcodes.push_back(std::to_string(1000000 + random() % 900000));
        r.frequency = "451300000";
        r.firmware = "1.05";
        r.model = "NV820Dizi";
        // About one record in 50 is marked read-back-differs; the rest are ok.
        r.result = random() % 50 == 0 ? "read-back-differs" : "ok";
        r.detail = "backup /home/operator/.local/share/nv820-zeda/backups/COM1-20261213T080000Z.tbl";
        r.backup = "/home/operator/.local/share/nv820-zeda/backups/COM1-20261213T080000Z.tbl";
        // Durations from 20.00 to 29.99 seconds, in steps of 0.01.
        r.seconds = 20 + static_cast<double>(random() % 1000) / 100;
        r.toolVersion = "1.0.5";
        rows.push_back(r);
    }
    return rows;
}

// One benchmark query: the label printed beside its figures, and the filter given to both find and
// plan.
struct Query {
    const char* name;
    nv::records::RecordFilter filter;
};

std::vector<Query> queries(const std::vector<nv::records::UnitRecord>& rows) {
    nv::records::RecordFilter capcode;
    // The eighth capcode of the middle record, so the queried value is one the data is known to
    // hold.
    capcode.capcode = rows[rows.size() / 2].capcodes[7];
    nv::records::RecordFilter hour;
    hour.since = rows[rows.size() / 3].time;
    // Records are 2.16 s apart, so 1666 records later is 3598.56 s, just under an hour.
    hour.until = rows[rows.size() / 3 + 1666].time;  // an hour of the line
    nv::records::RecordFilter stationDay;
    stationDay.station = "line-7";
    // Both bounds are the record times cut to their first ten characters.
    stationDay.since = rows[rows.size() / 2].time.substr(0, 10);
    // 40,000 records later is 40,000 × 2.16 s = 86,400 s, one day on.
    stationDay.until = rows[rows.size() / 2 + 40000].time.substr(0, 10);
    nv::records::RecordFilter failedYesterday;
    failedYesterday.result = "read-back-differs";
    // The same window as the station query, but over all stations, filtered by result instead.
    failedYesterday.since = stationDay.since;
    failedYesterday.until = stationDay.until;
    return {{"by capcode", capcode},
            {"one hour", hour},
            {"one station, one day", stationDay},
            {"failed, one day", failedYesterday}};
}

// Any store with find(filter), returning something with size(), and plan(filter), returning text,
// will do. Each query runs 15 times.
template <typename Store>
void askAndExplain(Store& store, const std::vector<Query>& qs) {
    for (const Query& q : qs) {
        std::vector<double> times;
        std::size_t found = 0;
        for (int i = 0; i < 15; ++i) {
            const auto start = Clock::now();
            found = store.find(q.filter).size();
            times.push_back(since(start));
        }
        // After sorting, index 7 of the 15 times is the median, which one slow run cannot move.
        std::sort(times.begin(), times.end());
        // The found count comes from the last of the 15 runs.
        std::printf("  %-22s %6zu records  %8.2f ms (median of 15)\n", q.name, found, 1000 * times[times.size() / 2]);
        std::istringstream plan(store.plan(q.filter));
        for (std::string line; std::getline(plan, line);) std::printf("      plan: %s\n", line.c_str());
    }
}

void sqliteFigures(const std::vector<nv::records::UnitRecord>& rows) {
    Folder folder;
    const fs::path file = folder.path / "records.sqlite";
    nv::records::SqliteStore store(file);
    const auto start = Clock::now();
    // One add call per record, as a station would make them, timed as a whole.
    for (const auto& r : rows) store.add(r);
    const double took = since(start);
    std::printf("SQLite (%s), every record its own transaction, synchronous=FULL, WAL:\n", file.c_str());
    std::printf("  wrote %zu records in %.1f s: %.0f records/s, %.2f ms each\n", rows.size(), took,
                static_cast<double>(rows.size()) / took, 1000 * took / static_cast<double>(rows.size()));
    std::error_code ec;
    // Records can still sit in the -wal file beside the database, so its size is added to the main
    // file's.
    const auto bytes = fs::file_size(file, ec) + fs::file_size(fs::path(file.string() + "-wal"), ec);
    std::printf("  file: %.1f MB, %.0f bytes a record (indexes included)\n", static_cast<double>(bytes) / 1e6,
                static_cast<double>(bytes) / static_cast<double>(rows.size()));
    askAndExplain(store, queries(rows));
}

std::string runScript(const std::string& action, const std::string& state) {
    // The command goes through a shell, so the script's own output is sent to /dev/null. Only its
    // exit status reaches std::system.
    return std::string(NV_POSTGRES_SCRIPT) + " " + action + " " + state + " >/dev/null";
}

void sqlOn(const std::string& url, const std::string& sql, std::string* value = nullptr) {
    PGconn* conn = PQconnectdb(url.c_str());
    PGresult* r = PQexec(conn, sql.c_str());
    if (value && PQntuples(r) > 0) *value = PQgetvalue(r, 0, 0);
    PQclear(r);
    PQfinish(conn);
}

void postgresFigures(const std::vector<nv::records::UnitRecord>& rows) {
    Folder folder;
    const std::string state = (folder.path / "server.state").string();
    // A nonzero status from the start script means no server. The PostgreSQL figures are then
    // skipped and the run goes on to the station figures.
    if (std::system(runScript("start", state).c_str()) != 0) {
        std::printf("PostgreSQL: no server could be started (scripts/setup.sh installs one); skipped\n");
        return;
    }
    std::ifstream in(state);
    std::string url;
    // The first line of the state file written by the start script is taken as the connection
    // string.
    std::getline(in, url);
    {
        nv::records::PostgresStore store(url);
        // As stations write with the server answering: one record, one transaction.
        const std::size_t single = std::min<std::size_t>(rows.size(), 5000);
        auto start = Clock::now();
        for (std::size_t i = 0; i < single; ++i) store.add(rows[i]);
        const double one = since(start);
        // The rest as an outbox sends after the server was away: 500 a transaction.
        start = Clock::now();
        // The remaining records go in batches of 500, with the last batch cut at the end. For
        // 100,000 records that is 95,000, or 190 batches.
        for (std::size_t i = single; i < rows.size(); i += 500)
            store.addAll({rows.begin() + static_cast<long>(i), rows.begin() + static_cast<long>(std::min(rows.size(), i + 500))});
        const double batched = since(start);
        std::printf("PostgreSQL (%s, fsync off in this throw-away server):\n", store.where().c_str());
        std::printf("  %zu records one a transaction: %.0f records/s, %.2f ms each\n", single,
                    static_cast<double>(single) / one, 1000 * one / static_cast<double>(single));
        std::printf("  %zu records 500 a transaction (an outbox catching up): %.0f records/s\n", rows.size() - single,
                    static_cast<double>(rows.size() - single) / batched);
        // ANALYZE refreshes the planner's statistics after the bulk load, so the printed plans
        // reflect the loaded tables.
        sqlOn(url, "ANALYZE");
        std::string size;
        sqlOn(url,
              "SELECT pg_total_relation_size('unit_records') + pg_total_relation_size('unit_record_capcodes')", &size);
        // The size text from sqlOn is parsed as bytes, then given as megabytes and as bytes per
        // record.
        std::printf("  tables and indexes: %.1f MB, %.0f bytes a record\n", std::stod(size) / 1e6,
                    std::stod(size) / static_cast<double>(rows.size()));
        askAndExplain(store, queries(rows));
    }
    std::system(runScript("stop", state).c_str());
}

// The nv820 program itself writing 16 simulated units at the line rate.
double writeSixteen(const std::string& table, const std::vector<std::string>& recordOptions) {
    Folder ports;
    std::vector<std::unique_ptr<nv::sim::PtyServer>> units;
    // The record options come first, ahead of --ports-dir and the write command.
    std::vector<std::string> args = recordOptions;
    args.insert(args.end(), {"--ports-dir", ports.path.string(), "write", "--no-backup"});
    for (int i = 0; i < 16; ++i) {
        nv::sim::PtyServerOptions options;
        options.paceLineRate = true;
        options.paceReceive = true;
        units.push_back(std::make_unique<nv::sim::PtyServer>(nv::sim::SimulatedUnit(), options));
        units.back()->start();
        const std::string name = "COM" + std::to_string(i + 1);
        fs::create_symlink(units.back()->slavePath(), ports.path / name);
        args.insert(args.end(), {"--port", name});
    }
    args.push_back(table);
    // Flushed before fork, or the child would print whatever is still buffered a second time.
    std::fflush(stdout);
    // The clock starts before the fork, so the time includes starting the program as well as the
    // write.
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(NV820_PROGRAM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // The program's output goes to /dev/null. Failing to redirect it exits with 126, and
        // failing to exec exits with 127; either one makes the result below -1.
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr) ::_exit(126);
        ::execv(NV820_PROGRAM, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const double took = since(start);
    // -1 unless the program exited normally with status 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

int stationFigures() {
    Folder files;
    const std::string table = (files.path / "unit.tbl").string();
    {
        nv::sim::PtyServer unit;
        unit.start();
        Folder ports;
        fs::create_symlink(unit.slavePath(), ports.path / "COM1");
        std::ostringstream out;
        std::ostringstream err;
        // --no-records keeps reading the table from adding a record to any store.
        if (nv::cli::runCli({"--no-records", "--ports-dir", ports.path.string(), "read", "--port", "COM1", "-o", table},
                            out, err, false) != 0) {
            std::fprintf(stderr, "could not read the table: %s\n", err.str().c_str());
            return 1;
        }
    }
    // Both rounds record into this one file, so the second round's records are added to the
    // first's.
    const std::string store = (files.path / "station.sqlite").string();
    std::printf("16 units written at once at 19200 baud 8N2 (nv820 write --no-backup), with and without records:\n");
    double without = 0;
    double with = 0;
    // Two rounds, each running the write without and then with records. The ratio is taken over
    // the summed times, so one slow run is averaged against the others.
    for (int round = 0; round < 2; ++round) {
        const double a = writeSixteen(table, {"--no-records"});
        const double b = writeSixteen(table, {"--records", store});
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "a write failed\n");
            return 1;
        }
        std::printf("  round %d: %.2f s without, %.2f s with records\n", round + 1, a, b);
        without += a;
        with += b;
    }
    std::printf("  ratio with/without: %.3f\n", with / without);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // strtoul gives 0 for text that is not a number, which the check below rejects.
    const std::size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    if (n < 50000) {
        std::fprintf(stderr, "records_bench: give at least 50000 records\n");
        return 2;
    }
    const auto rows = lineRecords(n);
    std::printf("%zu records of a line of 20 stations, 2,000 units a station a day (%s to %s)\n\n", rows.size(),
                rows.front().time.c_str(), rows.back().time.c_str());
    std::fflush(stdout);
    sqliteFigures(rows);
    std::printf("\n");
    std::fflush(stdout);
    postgresFigures(rows);
    std::printf("\n");
    // The exit status is the station comparison's: 1 if reading the table or any write failed.
    return stationFigures();
}
