#pragma once
// The System page at work: its check boxes and lists edit the synthesizer's
// register fields, the counter field R6's fast-lock time-out, and the bit grid
// shows the packed words, the selected cell in navy with its row's word in
// hexadecimal beside the grid.

#include "synth/gui/system_page.h"
#include "widgets/control_array.h"

#include <functional>

class QChar;
class QLabel;
class QObject;
class QPainter;
class QRect;
class QWidget;

namespace nv {

class ControlEvents;
class PllRegisterSet;

class SystemPageEditor {
public:
    // What the page borrows from the window: the key rule of its counter
    // field (a capcode field's), and parking the focus, which runs the field's
    // leave rule.
    struct WindowRules {
        std::function<void(QObject* sender)> enterCounter;
        std::function<void(QObject* sender, QChar& key)> counterKeyPress;
        std::function<void()> parkFocus;
    };

    // Builds the page's controls inside page, binds them and has every pack of
    // the registers refill the grid.
    SystemPageEditor(QWidget& page, PllRegisterSet& registers, ControlEvents& events, WindowRules rules);

    const SystemPageControls& controls() const { return m_controls; }

    // The grid shows the packed words.
    void fillBitGrid();
    // The controls show the register fields.
    void refresh();

    // The row captions R0..R7 and the hexadecimal labels, indexed by Tag.
    ControlArray<QLabel> lblHexR{"lblHexR", 8};
    ControlArray<QLabel> lblReg{"lblReg", 8};

private:
    void bind();
    void counterKeyPress(QObject* sender, QChar& key);
    void counterExit(QObject* sender);
    void drawCell(QPainter& canvas, int column, int row, const QRect& rect);
    void selectCell(int column, int row);

    PllRegisterSet& m_registers;
    ControlEvents& m_events;
    WindowRules m_rules;
    SystemPageControls m_controls;
    // The grid cell the user selected last; -1 while none is.
    int m_selectedColumn = -1;
    int m_selectedRow = -1;
};

} // namespace nv
