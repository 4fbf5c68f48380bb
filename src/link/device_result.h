#pragma once
// What a device operation (Identify, ReadDevice, WriteDevice, WriteImage,
// SendReset) came to, for callers that act on it rather than on the boxes a
// person reads: the command-line tool maps it to its exit code and message.
// The operations still tell a person through UiHooks exactly as before; the
// result only adds a record of what happened.

#include <cstdint>
#include <string>

namespace nv {

enum class DeviceResultKind {
    Ok,
    PortNotOpened,      // busy, no permission, absent: detail says which
    NoHandshake,        // the unit never answered the handshake byte
    NoAnswer,           // a request went unanswered (or the answer was cut short)
    Damaged,            // an answer came, but not whole
    Refused,            // the unit rejected a request: command and address say which
    ReadBackDiffers,    // a written block came back whole but different: address says which
    PortLost,           // the port failed after it was opened: detail names the device
    OldModel,           // an NV800, which this tool must not program
    WrongModel,         // a model record naming another model: detail holds the name
    RecordSumMismatch,  // the model record's sum does not match the configuration
    NoConfiguration,    // the unit's configuration or database is erased
};

struct DeviceResult {
    DeviceResultKind kind = DeviceResultKind::Ok;
    std::string detail;
    std::uint8_t command = 0;   // Refused: the request's command
    std::uint32_t address = 0;  // Refused, ReadBackDiffers, Damaged: where
    // The failure came after the unit was asked to erase: it may hold part of
    // what was sent, or nothing.
    bool unitChanged = false;

    bool ok() const { return kind == DeviceResultKind::Ok; }
};

// A stable identifier for scripts: "ok", "port-not-opened", "no-handshake", ...
const char* resultKindName(DeviceResultKind kind);

// The request's name for a person: "connect", "erase", "write", "read".
std::string requestName(std::uint8_t command);

} // namespace nv
