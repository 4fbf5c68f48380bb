#pragma once
// nv820 ports --json: the devices present, each as the text listing names it,
// in the same words on every platform.

#include "link/serial_devices.h"

#include <nlohmann/json.hpp>

namespace nv::cli {

nlohmann::ordered_json deviceJson(const SerialDevice& device);

} // namespace nv::cli
