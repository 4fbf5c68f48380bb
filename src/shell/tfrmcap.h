#pragma once
// The Initial Capcode dialog: gives all nineteen keys their capcodes in one go,
// from a start value and a step. Every key is filled through the key page's own
// capcode field and its leave rule, so a filled key is checked and stored
// exactly as if the user had typed it.

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
namespace nv {
class ControlEvents;
class KeyCapcodeFields;
class Prompter;
} // namespace nv

class TfrmCap : public QDialog {
    Q_OBJECT

public:
    TfrmCap(nv::Prompter& prompter, nv::KeyCapcodeFields& keys, QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* edtStart = nullptr;
    QComboBox* cboStep = nullptr;
    QPushButton* btnOK = nullptr;
    QLineEdit* edt1 = nullptr;  // parking field: taking the focus makes edtStart run its leave rule

    void FormActivate();
    void edtStartEnter(QObject* Sender);
    void edtStartKeyPress(QObject* Sender, QChar& Key);
    void edtStartExit(QObject* Sender);
    void btnOKClick();
    void GroupBox1MouseMove(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;

private:
    nv::Prompter& m_prompter;
    nv::KeyCapcodeFields& m_keys;
    nv::ControlEvents* m_events = nullptr;
};
