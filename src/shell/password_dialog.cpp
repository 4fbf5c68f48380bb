/*
 * A modal password prompt of fixed size with a masked field. Each show that the program asks for
 * empties the field and focuses it. OK compares the text with kPassword. A match calls unlock()
 * and accepts. A miss warns through the prompter, empties the field and counts the failure. After
 * kPasswordTries misses in a row the count is reset and the dialog is rejected.
 */
#include "shell/password_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace nv {

PasswordDialog::PasswordDialog(Prompter& prompter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("Password Dialog"));
    setModal(true);

    lblPrompt = new QLabel(QStringLiteral("Enter password:"), this);
    QFont promptFont{QStringLiteral("Courier New")};
    promptFont.setPixelSize(12);
    promptFont.setBold(true);
    lblPrompt->setFont(promptFont);
    lblPrompt->move(8, 9);
    lblPrompt->adjustSize();

    edtPwd = new QLineEdit(this);
    edtPwd->setObjectName(QStringLiteral("edtPwd"));
    edtPwd->setGeometry(8, 27, 217, 21);
    edtPwd->setEchoMode(QLineEdit::Password);
    // An asterisk for every character, whatever the platform's own mask is.
    edtPwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(70, 59, 60, 22);
    btnOK->setDefault(true);

    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(150, 59, 60, 22);
    // Cancel never becomes the default when it has the focus, so Enter always goes to OK.
    btnCancel->setAutoDefault(false);

    setFixedSize(233, 93);

    connect(btnOK, &QPushButton::clicked, this, &PasswordDialog::btnOKClick);
    // Cancel, like Escape, closes and changes nothing.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PasswordDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore from minimized. Skipping
    // those keeps what the user has typed so far.
    if (!event->spontaneous()) FormActivate();
}

void PasswordDialog::FormActivate() {
    edtPwd->clear();
    edtPwd->setFocus(Qt::OtherFocusReason);
}

void PasswordDialog::btnOKClick() {
    if (edtPwd->text() == QLatin1String(kPassword)) {
        // unlock runs before accept, so its effect is in place by the time the dialog's exec
        // returns.
        unlock();
        accept();
        return;
    }
    m_prompter.showBox(kPasswordErrorMessage, kPasswordErrorCaption, BoxIcon::Warning, BoxButtons::Ok);
    edtPwd->clear();
    edtPwd->setFocus(Qt::OtherFocusReason);
    // m_failures is changed only here, so misses from an earlier opening that was cancelled still
    // count toward the limit.
    if (++m_failures < kPasswordTries) return;
    m_failures = 0;
    reject();
}

} // namespace nv
