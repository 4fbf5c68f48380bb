/*
 * Drives ConnectionAttempts from a repeating timer. Each show that the program itself causes
 * resets the cancel flag, calls onShow and starts Timer1; each tick runs one attempt through
 * onTick and then either restarts the timer or closes the dialog. done stops the timer and calls
 * onClose on every way out. m_attemptRunning and m_cancelRequested make a Cancel that arrives
 * during onTick wait until the attempt has returned.
 */
#include "link/gui/tfrmconn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace nv {

TfrmConn::TfrmConn(ConnectionAttempts& attempts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_attempts(attempts) {
    setObjectName("frmConn");
    setWindowTitle("Connection");
    setModal(true);

    Label1 = new QLabel("Connection ......", this);
    Label1->setObjectName("Label1");
    lblAttempt = new QLabel(this);
    lblAttempt->setObjectName("lblAttempt");
    pbAttempts = new QProgressBar(this);
    pbAttempts->setObjectName("pbAttempts");
    // The bar counts attempts: its value is the number of the attempt under way.
    pbAttempts->setRange(0, kAttemptsInSeries);
    pbAttempts->setTextVisible(false);
    pbAttempts->setFixedHeight(12);
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1, 0, Qt::AlignCenter);
    layout->addWidget(lblAttempt, 0, Qt::AlignCenter);
    layout->addWidget(pbAttempts);
    layout->addLayout(buttons);
    // Fills the label before the first show, so the dialog never appears empty.
    showNextAttempt();

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(kAttemptIntervalMs);
    Timer1->setSingleShot(false);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmConn::reject);
    connect(Timer1, &QTimer::timeout, this, &TfrmConn::Timer1Timer);
}

void TfrmConn::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event that comes from the window system, such as a restore, must not restart the
    // series.
    if (event->spontaneous()) return;
    centreOnScreen();
    m_cancelRequested = false;
    m_attempts.onShow();
    showNextAttempt();
    Timer1->start();
}

// Shown before the attempt starts: the wait for the unit lets the window
// repaint, so the number is up while the attempt runs.
void TfrmConn::showNextAttempt() {
    const int attempt = m_attempts.nextAttempt();
    lblAttempt->setText(QString::fromStdString(attemptText(attempt)));
    pbAttempts->setValue(attempt);
}

void TfrmConn::Timer1Timer() {
    // Stopped for the attempt, so no further tick can start another attempt while onTick waits and
    // events are processed.
    Timer1->stop();
    showNextAttempt();
    m_attemptRunning = true;
    const AttemptResult result = m_attempts.onTick();
    m_attemptRunning = false;
    // A Cancel made during the attempt wins over its result.
    if (m_cancelRequested) {
        QDialog::reject();
    } else if (result == AttemptResult::TryAgain) {
        Timer1->start();
    } else {
        accept();
    }
}

void TfrmConn::reject() {
    Timer1->stop();
    // onTick is still running: only the request is noted, and Timer1Timer closes the dialog once
    // it returns, so onClose never runs under an attempt.
    if (m_attemptRunning) {
        m_cancelRequested = true;
        return;
    }
    QDialog::reject();
}

void TfrmConn::done(int result) {
    Timer1->stop();
    m_attempts.onClose();
    QDialog::done(result);
}

void TfrmConn::centreOnScreen() {
    // Centres on the parent's screen when there is a parent, otherwise on the dialog's own.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

} // namespace nv
