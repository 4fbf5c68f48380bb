/*
 * Builds a serial port error's readable text from its code, the system's own words and the device.
 */
#include "link/comm_error.h"

namespace nv {

std::string ECommError::message() const {
    std::string text = "serial port error: ";
    if (Code == commerr::kNotOpen)
        text += "the port is not open";
    else if (Code == commerr::kNameWhileOpen)
        text += "the port cannot be renamed while it is open";
    else
        text += systemErrorText(SystemError);
    // An unknown device leaves Device empty, so no parentheses are added.
    if (!Device.empty()) text += " (" + Device + ")";
    return text;
}

} // namespace nv
