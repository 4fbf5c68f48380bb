#pragma once
// The configuration controls: the Config Page (common switches, key and
// F-key timing, the timeout and LED sign messages) and the switches of the
// window's baud row. Each switch and list is one row of a table that gives
// its place, the configuration field it edits, and how it is refreshed; the
// page is built, wired and refreshed from that table.

#include <functional>

class QCheckBox;
class QLineEdit;
class QObject;
class QWidget;

namespace nv {

class CapcodeFields;
class ControlEvents;
struct UnitImage;

class ConfigPage {
public:
    ConfigPage(UnitImage& image, ControlEvents& events, CapcodeFields& capcodes);

    // The baud row's switches and the expansion list, after its Baud list.
    void buildBaudRow(QWidget& row);
    void build(QWidget& page);
    void bind();

    // The controls show the image's configuration. Lists whose code is
    // missing from their table write back the one they show.
    void refresh();
    void showCapcodes();

private:
    void enableMessageFields();

    UnitImage& m_image;
    ControlEvents& m_events;
    CapcodeFields& m_capcodes;
    QWidget* m_window = nullptr;  // where the table's controls are found by name
    QCheckBox* m_ledMessage = nullptr;
    QCheckBox* m_timeoutMessage = nullptr;
    QLineEdit* m_ledCapcode = nullptr;
    QLineEdit* m_ledText = nullptr;
    QLineEdit* m_timeoutCapcode = nullptr;
    QLineEdit* m_timeoutText = nullptr;
};

} // namespace nv
