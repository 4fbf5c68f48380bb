// One QApplication for the whole window test program, headless unless the
// caller chose a platform.

#include "support/temp_folder.h"

#include <QApplication>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Each test starts as a person's first run: nothing remembered from the tests before.
class ForgetRememberedSettings : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                                                      QStringLiteral("nv820-zeda"),
                                                                      QStringLiteral("nv820-zeda")).clear(); }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the window remembers between runs goes to a folder of this run,
    // never into the settings of the person running the tests.
    const nv::test::ScratchFolder remembered;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(remembered.str()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetRememberedSettings);
    return RUN_ALL_TESTS();
}
