#pragma once
// The widgets of the System page, the register editor of the synthesizer:
// the groups of field controls and the sunken panel with the bit grid, its row
// captions lblReg0..7 and hexadecimal labels lblHexR0..7 (Tag = word number).
// Building them is all this file does; SystemPageEditor gives them their
// handlers.

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace nv {

class StringGrid;

struct SystemPageControls {
    QCheckBox* chkRF_PD = nullptr;
    QCheckBox* chkRF_RST = nullptr;
    QCheckBox* chkIF_PD = nullptr;
    QCheckBox* chkIF_RST = nullptr;
    QCheckBox* chkATPU = nullptr;
    QComboBox* cboFM = nullptr;
    QComboBox* cboDITH = nullptr;
    QLineEdit* edtRF_TOC = nullptr;
    QComboBox* cboRF_CPF = nullptr;
    QComboBox* cboN_CSR = nullptr;
    QComboBox* cboRF_CPG = nullptr;
    QComboBox* cboAccess = nullptr;
    QComboBox* cboMUX = nullptr;
    QCheckBox* chkOSC_2X = nullptr;
    QCheckBox* chkOSC_OUT = nullptr;
    QCheckBox* chkDIV4 = nullptr;
    StringGrid* StringGrid1 = nullptr;  // 24 columns (bit 23 at the left) by 8 rows (R0..R7)
};

// Builds the page's controls inside page, laid out for its 791 x 425 frame.
SystemPageControls buildSystemPage(QWidget* page);

} // namespace nv
