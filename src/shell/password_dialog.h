#pragma once
// What the two password dialogs share: the look, the stored password and the
// count of wrong tries, which lives as long as the dialog, across openings.
// Three wrong tries close the dialog with nothing unlocked.

#include "common/prompter.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace nv {

inline constexpr const char* kPassword = "Mint_Owl";
inline constexpr const char* kPasswordErrorMessage = "Password Error!";
inline constexpr const char* kPasswordErrorCaption = "Password";
inline constexpr int kPasswordTries = 3;

class PasswordDialog : public QDialog {
    Q_OBJECT

public:
    QLabel* lblPrompt = nullptr;
    QLineEdit* edtPwd = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    int failureCount() const { return m_failures; }

    void FormActivate();
    void btnOKClick();

protected:
    PasswordDialog(Prompter& prompter, QWidget* parent);

    // The right password was given; the dialog closes right after.
    virtual void unlock() = 0;
    void resetFailureCount() { m_failures = 0; }

    void showEvent(QShowEvent* event) override;

private:
    Prompter& m_prompter;
    int m_failures = 0;
};

} // namespace nv
