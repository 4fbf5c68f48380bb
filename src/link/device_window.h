#pragma once
// What the device operations need from the main window, beyond the status bar
// and message boxes of UiHooks: the enabled state of the commands they guard,
// the firmware label, the page refresh after a read, and the port chosen in
// the COM list. The desktop window implements it with widgets; tests record.

#include <string>

namespace nv {

class DeviceWindow {
public:
    virtual ~DeviceWindow() = default;

    virtual void setWriteEnabled(bool enabled) = 0;    // menu item Write1
    virtual void setReadEnabled(bool enabled) = 0;     // menu item Read1
    virtual void setResetEnabled(bool enabled) = 0;    // button btReset
    virtual void setVersionCaption(const std::string& caption) = 0;  // label lblVersion
    // Ends the program (the unit is of the old model this tool must not touch).
    virtual void closeMainWindow() = 0;
    // Brings every page in line with the image after a read.
    virtual void refreshWindowFromImage() = 0;
    // Index 0..15 of the entry chosen in the COM port list.
    virtual int comPortIndex() const = 0;
};

} // namespace nv
