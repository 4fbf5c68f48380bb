/*
 * Turns a device result's kind and a request's command byte into short lowercase names, each a
 * fixed text, so that results can be reported in words.
 */
#include "link/device_result.h"

#include "link/frame_layer.h"

#include <cstdio>

namespace nv {

const char* resultKindName(DeviceResultKind kind) {
    switch (kind) {
    case DeviceResultKind::Ok: return "ok";
    case DeviceResultKind::PortNotOpened: return "port-not-opened";
    case DeviceResultKind::NoHandshake: return "no-handshake";
    case DeviceResultKind::NoAnswer: return "no-answer";
    case DeviceResultKind::Damaged: return "damaged-answer";
    case DeviceResultKind::Refused: return "refused";
    case DeviceResultKind::ReadBackDiffers: return "read-back-differs";
    case DeviceResultKind::PortLost: return "port-lost";
    case DeviceResultKind::OldModel: return "old-model";
    case DeviceResultKind::WrongModel: return "wrong-model";
    case DeviceResultKind::RecordSumMismatch: return "record-sum-mismatch";
    case DeviceResultKind::NoConfiguration: return "no-configuration";
    }
    // Reached only by a kind value that matches none of the enumerators, such as one cast from an
    // integer.
    return "unknown";
}

std::string requestName(std::uint8_t command) {
    switch (command) {
    case cmd::kConnect: return "connect";
    case cmd::kErase: return "erase";
    case cmd::kWrite: return "write";
    case cmd::kRead: return "read";
    }
    // Any other byte is named by its hex value: 0x2A gives "command 0x2A", 13 characters with the
    // terminator.
    char text[24];
    std::snprintf(text, sizeof text, "command 0x%02X", command);
    return text;
}

} // namespace nv
