// The About box as start-up fills it, and the six windows of a run.

#include "link/gui/tfrmconn.h"
#include "shell/app_icon.h"
#include "shell/taboutbox.h"
#include "shell/tconfig_pwddlg.h"
#include "shell/tfrmcap.h"
#include "shell/tpassworddlg.h"
#include "named_control.h"
#include "window_fixture.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <vector>

namespace nv::test {
namespace {

// The fixture builds the main window, which owns the dialogs tested here.
class AboutAndDialogs : public WindowFixture {};

TEST_F(AboutAndDialogs, AboutShowsNameAndVersionModallyAndOkClosesIt) {
    TAboutBox& about = *named<TAboutBox>(*window, "AboutBox");
    bool wasModal = false;
    // A zero-delay timer fires from inside the modal loop that trigger() starts, so it can inspect
    // the box and close it.
    QTimer::singleShot(0, &about, [&] {
        wasModal = QApplication::activeModalWidget() == &about;
        QTest::keyClick(&about, Qt::Key_Return);  // OK is the default button
        // If Return did not close the box, reject ends the modal loop so the test cannot hang; the
        // check that follows still fails.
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
    // Only direct children are taken, in the order the window created them, so the comparison
    // below checks creation order as well as membership.
    const QList<QDialog*> found = window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
    const std::vector<QDialog*> created(found.begin(), found.end());
    const std::vector<QDialog*> expected{named<TAboutBox>(*window, "AboutBox"),
                                         named<TConfig_PwdDlg>(*window, "Config_PwdDlg"),
                                         named<TfrmCap>(*window, "frmCap"),
                                         named<TPasswordDlg>(*window, "PasswordDlg"),
                                         named<nv::TfrmConn>(*window, "frmConn")};
    EXPECT_EQ(created, expected);
    for (QDialog* dialog : created) EXPECT_FALSE(dialog->isVisible());
}

// The title bar and task bar show the program's icon on every window, the
// dialogs too, from the icon built into the program.
TEST_F(AboutAndDialogs, EveryWindowShowsTheProgramsIcon) {
    // The application icon is saved here and restored at the end, so tests that run later still
    // see the original.
    const QIcon before = QApplication::windowIcon();
    useApplicationIcon();
    const QIcon icon = applicationIcon();
    for (const int size : {16, 32, 256}) {
        const QImage picture = icon.pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(picture.size(), QSize(size, size)) << size;
        // Each size must match the built-in image of the same size pixel for pixel, after both are
        // converted to one format.
        EXPECT_EQ(picture, QImage(QStringLiteral(":/icons/nv820-zeda-%1.png").arg(size)).convertToFormat(picture.format()))
            << size;
    }
    std::vector<QWidget*> windows{window.get()};
    // The main window plus all its direct dialog children, so every window is checked.
    for (QDialog* dialog : window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) windows.push_back(dialog);
    for (QWidget* shown : windows)
        EXPECT_EQ(shown->windowIcon().pixmap(32).toImage(), icon.pixmap(32).toImage()) << shown->objectName().toStdString();
    QApplication::setWindowIcon(before);
}

} // namespace
} // namespace nv::test
