// The Connection dialog: its look, and how it runs and ends the attempt series.

#include "link/gui/tfrmconn.h"
#include "support/device_link_rig.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace nv::test {
namespace {

TEST(ConnectionDialog, LooksAsDesignedWithItsTimerStopped) {
    DeviceLinkRig rig;
    TfrmConn dialog(rig.attempts);
    EXPECT_EQ(dialog.windowTitle(), "Connection");
    EXPECT_EQ(dialog.Label1->text(), "Connection ......");
    EXPECT_EQ(dialog.BitBtn1->objectName(), "BitBtn1");
    EXPECT_EQ(dialog.BitBtn1->text(), "Cancel");
    EXPECT_EQ(dialog.Timer1->interval(), 50);
    EXPECT_FALSE(dialog.Timer1->isActive());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(rig.port.IsOpen());
}

TEST(ConnectionDialog, ClosesByItselfOnceTheUnitAnswers) {
    DeviceLinkRig rig;
    TfrmConn dialog(rig.attempts);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kConnectionSuccess});
    EXPECT_EQ(rig.window.readEnabled, true);
    EXPECT_FALSE(rig.port.IsOpen());
    EXPECT_FALSE(dialog.Timer1->isActive());
}

// Cancel pressed while an attempt waits for the unit: that attempt runs to
// its end, no other follows, and the next showing continues the count.
TEST(ConnectionDialog, CancelDuringAnAttemptEndsTheSeriesAfterIt) {
    sim::Faults silent;
    silent.silent = true;
    DeviceLinkRig rig(silent);
    TfrmConn dialog(rig.attempts);
    bool cancelled = false;
    QString shownDuringFourth;
    int barDuringFourth = 0;
    rig.hooks.onProcessEvents = [&] {
        if (!cancelled && rig.attempts.AttemptCounter == 3) {
            cancelled = true;
            shownDuringFourth = dialog.lblAttempt->text();
            barDuringFourth = dialog.pbAttempts->value();
            dialog.BitBtn1->click();
            EXPECT_TRUE(rig.port.IsOpen()) << "the port stays open for the attempt under way";
        }
    };
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(rig.attempts.AttemptCounter, 4);
    // The fourth attempt was the one cancelled.
    EXPECT_EQ(shownDuringFourth, "Attempt 4 of 31");
    EXPECT_EQ(barDuringFourth, 4);
    EXPECT_EQ(dialog.pbAttempts->maximum(), 31);
    EXPECT_FALSE(rig.port.IsOpen());
    EXPECT_TRUE(rig.hooks.boxes.empty());

    // The unit answers now: the next showing connects and starts the count afresh.
    rig.hooks.onProcessEvents = nullptr;
    rig.setFaults({});
    TfrmConn again(rig.attempts);
    EXPECT_EQ(again.exec(), QDialog::Accepted);
    EXPECT_EQ(rig.attempts.AttemptCounter, 0);
    EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kConnectionSuccess});
}

} // namespace
} // namespace nv::test
