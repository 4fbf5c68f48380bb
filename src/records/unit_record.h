#pragma once
// One unit operation as it is kept for later questions (which table went
// into which unit, when, where, by whom, with what result): one row of the
// record store, the same on every store and for either front end.

#include <string>
#include <vector>

namespace nv::records {

struct UnitRecord {
    std::string uid;           // unique across stations: a record sent twice is kept once
    std::string time;          // UTC, "2026-12-13T17:50:02Z"
    std::string station;       // the host's name, or the name set for the station
    std::string user;          // the operating-system user
    std::string port;          // as the user named it: "COM3", "/dev/ttyUSB0"
    std::string device;        // the device file it led to
    std::string adapter;       // the USB adapter's name, where known
    std::string adapterSerial; // its serial number, where known
    std::string command;       // "write", "read", "verify", "program-image", "identify", "reset"
    std::string tableFile;     // the table (or image) file's name, where one was used
    std::string tableSha256;   // of the bytes sent (write) or read (read, verify), lower-case hex
    std::vector<std::string> capcodes;  // the 19 keys' capcodes, as the unit holds them
    std::string frequency;     // in Hz, where known
    std::string firmware;
    std::string model;
    std::string result;        // "ok", "stopped", "failed" or the core's kind ("refused", "no-handshake", ...)
    std::string detail;        // what the summary said about the unit
    std::string unitState;     // what the unit holds after a failure, in words
    std::string backup;        // the backup's file
    double seconds = 0;
    std::string toolVersion;
    long long id = 0;          // the store's own number; 0 before it is stored
};

// The columns in the order every listing, CSV file and JSON document gives them.
inline const std::vector<std::string>& recordColumns() {
    static const std::vector<std::string> columns{
        "time",    "station",  "user",   "port",      "device",  "adapter", "adapter_serial",
        "command", "table_file", "table_sha256", "capcodes", "frequency_hz", "firmware", "model",
        "result",  "detail",   "unit_state", "backup", "seconds", "tool_version", "uid"};
    return columns;
}

// A record's value for one of recordColumns(), as text (capcodes space-separated).
std::string columnText(const UnitRecord& record, const std::string& column);

} // namespace nv::records

namespace nv::records {
// 32 random hex digits: a record's uid.
std::string newRecordUid();
} // namespace nv::records
