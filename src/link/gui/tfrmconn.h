#pragma once
// The Connection dialog: shown modally by the Link button, it opens the port
// and repeats the handshake every 50 ms until the unit answers, the attempts
// run out or the user cancels. The attempt logic lives in ConnectionAttempts;
// this class only drives it from its timer and closes as it says.

#include "link/connection_attempts.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace nv {

class TfrmConn : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConn(ConnectionAttempts& attempts, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    // The attempt under way and a bar over the series: a unit that does not
    // answer takes about half a minute to give up on, and the user sees it trying.
    QLabel* lblAttempt = nullptr;
    QProgressBar* pbAttempts = nullptr;
    QPushButton* BitBtn1 = nullptr;   // Cancel
    QTimer* Timer1 = nullptr;

    // Cancel, Escape or the window closing. While an attempt is under way the
    // dialog closes as soon as that attempt has returned.
    void reject() override;
    // However the dialog closes, the timer stops and the port is closed.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void Timer1Timer();

private:
    void centreOnScreen();
    void showNextAttempt();

    ConnectionAttempts& m_attempts;
    bool m_attemptRunning = false;
    bool m_cancelRequested = false;
};

} // namespace nv
