// The About box as start-up fills it, and the six windows of a run.

#include "link/gui/tfrmconn.h"
#include "shell/taboutbox.h"
#include "shell/tconfig_pwddlg.h"
#include "shell/tfrmcap.h"
#include "shell/tpassworddlg.h"
#include "named_control.h"
#include "window_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <vector>

namespace nv::test {
namespace {

class AboutAndDialogs : public WindowFixture {};

TEST_F(AboutAndDialogs, AboutShowsNameAndVersionModallyAndOkClosesIt) {
    TAboutBox& about = *named<TAboutBox>(*window, "AboutBox");
    bool wasModal = false;
    QTimer::singleShot(0, &about, [&] {
        wasModal = QApplication::activeModalWidget() == &about;
        QTest::keyClick(&about, Qt::Key_Return);  // OK is the default button
        if (about.isVisible()) about.reject();
    });
    named<QAction>(*window, "About1")->trigger();
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.windowTitle().toStdString(), "About");
    EXPECT_EQ(about.ProductName->text().toStdString(), "NV820 Zeda");
    EXPECT_EQ(about.Version->text().toStdString(), " Version 1.0.5 (2017.08.15)");
    EXPECT_FALSE(about.ProgramIcon->pixmap().isNull());
}

TEST_F(AboutAndDialogs, TheDialogsComeAfterTheWindowInTheirOrderAndStay) {
    const QList<QDialog*> found = window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
    const std::vector<QDialog*> created(found.begin(), found.end());
    const std::vector<QDialog*> expected{named<TAboutBox>(*window, "AboutBox"), named<TConfig_PwdDlg>(*window, "Config_PwdDlg"), named<TfrmCap>(*window, "frmCap"),
                                         named<TPasswordDlg>(*window, "PasswordDlg"), named<nv::TfrmConn>(*window, "frmConn")};
    EXPECT_EQ(created, expected);
    for (QDialog* dialog : created) EXPECT_FALSE(dialog->isVisible());
}

} // namespace
} // namespace nv::test
