// Not a test: a day of two stations' records in an SQLite file, for the
// report's picture in the user guide (scripts/records-report.sh).
//   records_demo FILE

#include "records/sqlite_store.h"

#include <chrono>
#include <cstdio>
#include <random>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: records_demo FILE\n");
        return 2;
    }
    using namespace std::chrono;
    // A fixed seed makes every run write the same records, so the report's picture stays the same
    // between runs.
    std::mt19937 random(20261213);
    nv::records::SqliteStore store(argv[1]);
    const system_clock::time_point day{seconds(1797120000)};  // 2026-12-13, UTC
    const char* failures[] = {"no-handshake", "read-back-differs", "refused"};
    for (int station = 0; station < 2; ++station) {
        // A shift from 06:00 to 14:00, one unit every 40 to 70 seconds, a
        // break at 10:00; the second station starts an hour later.
        for (seconds t = hours(6 + station); t < hours(14); t += seconds(40 + random() % 31)) {
            // Skips 10:00 up to 10:30 (630 minutes), a half-hour break; the loop's step still
            // moves t on through it.
            if (t >= hours(10) && t < minutes(630)) continue;
            nv::records::UnitRecord r;
            r.uid = nv::records::newRecordUid();
            r.time = nv::records::utcText(day + t);
            r.station = station == 0 ? "line-1" : "line-2";
            r.user = "operator";
            r.port = "COM" + std::to_string(1 + random() % 4);
            r.device = "/dev/ttyUSB" + std::to_string(random() % 4);
            r.command = "write";
            // From 11:00 on, units get the second table, so one day's report shows two tables.
            const bool afternoon = t >= hours(11);
            r.tableFile = afternoon ? "customer-b.tbl" : "customer-a.tbl";
            // Each digest text is 16 characters plus 48 filler, 64 in all, the length of a hex
            // SHA-256.
            r.tableSha256 = afternoon ? "5be1d0c4a9f3e2b7" + std::string(48, '1') : "3fa4c2e8d17b60a9" + std::string(48, '2');
            for (int key = 0; key < 19; ++key) r.capcodes.push_back(std::to_string(2000000 + key));
            r.firmware = "1.05";
            r.model = "NV820Dizi";
            // A normal write takes 6.30 to 6.69 seconds, from a remainder of 0 to 39 hundredths.
            r.seconds = 6.3 + static_cast<double>(random() % 40) / 100;
            // About one unit in 40 fails; the failure is one of the three, and its detail, unit
            // state and fixed duration follow from which one.
            if (random() % 40 == 0) {
                r.result = failures[random() % 3];
                r.detail = r.result == "no-handshake" ? "Connect failed (Connection Fail !): the unit did not answer the handshake"
                                                      : "Write failed at 0x90000";
                r.unitState = r.result == "no-handshake" ? "as it was (nothing written)"
                                                         : "erased or partly written: write it again before use";
                r.seconds = r.result == "no-handshake" ? 1.6 : 4.2;
            } else {
                r.result = "ok";
                // About one success in 25 is slow, adding 3.00 to 5.99 seconds.
                if (random() % 25 == 0) r.seconds += 3 + static_cast<double>(random() % 300) / 100;
            }
            store.add(r);
        }
    }
    return 0;
}
