/*
 * Turns a record into the text of one listing column, and makes the random hex uid that a new
 * record carries.
 */
#include "records/unit_record.h"

#include <cstdio>
#include <random>

namespace nv::records {

std::string columnText(const UnitRecord& r, const std::string& column) {
    if (column == "time") return r.time;
    if (column == "station") return r.station;
    if (column == "user") return r.user;
    if (column == "port") return r.port;
    if (column == "device") return r.device;
    if (column == "adapter") return r.adapter;
    if (column == "adapter_serial") return r.adapterSerial;
    if (column == "command") return r.command;
    if (column == "table_file") return r.tableFile;
    if (column == "table_sha256") return r.tableSha256;
    // The capcodes are joined by single spaces with none leading, so {"1234567","2000042"} gives
    // "1234567 2000042" and an empty list gives an empty string.
    if (column == "capcodes") {
        std::string text;
        for (const std::string& c : r.capcodes) text += (text.empty() ? "" : " ") + c;
        return text;
    }
    if (column == "frequency_hz") return r.frequency;
    if (column == "firmware") return r.firmware;
    if (column == "model") return r.model;
    if (column == "result") return r.result;
    if (column == "detail") return r.detail;
    if (column == "unit_state") return r.unitState;
    if (column == "backup") return r.backup;
    // Seconds are printed with three decimals, so 1.5 becomes "1.500".
    if (column == "seconds") {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", r.seconds);
        return text;
    }
    if (column == "tool_version") return r.toolVersion;
    if (column == "uid") return r.uid;
    // A name outside recordColumns() gives an empty string rather than an error.
    return {};
}

std::string newRecordUid() {
    // Each thread has its own random_device, so concurrent callers do not share one.
    thread_local std::random_device random;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string uid;
    // Four draws of eight hex digits each give the 32 digits, and only the low 32 bits of each
    // draw are used.
    for (int i = 0; i < 4; ++i) {
        const unsigned word = random();
        // Digits come from the lowest nibble up, so a word 0x12345678 adds "87654321".
        for (int nibble = 0; nibble < 8; ++nibble) uid += kHex[(word >> (4 * nibble)) & 15];
    }
    return uid;
}

} // namespace nv::records
