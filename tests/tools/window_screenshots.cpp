// Saves a picture of every page of the main window, at its design size and
// at one and a half times it, so a change meant to move code only can be
// shown to leave every pixel where it was (scripts/window-screenshots.sh).
// It reaches the window only by the object names users and files see, so the
// same program runs against any version of the window.

#include "shell/qt_prompter.h"
#include "shell/tform1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

namespace {

void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Answers the password dialog the action opens, as a user would.
void unlockThrough(QAction& action) {
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) return;
        if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("edtPwd")))
            field->setText(QStringLiteral("Mint_Owl"));
        if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))) ok->click();
    });
    action.trigger();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: window_screenshots <folder>\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("NV820 Zeda"));
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) QApplication::setStyle(classic);
    // A blinking text cursor would make two runs differ.
    QApplication::setCursorFlashTime(0);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());

    nv::QtPrompter prompter;
    TForm1 window(prompter);
    prompter.setParent(&window);
    window.show();
    settle();
    const QSize designSize = window.size();
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pacCapMsg"));
    auto* systemAction = window.findChild<QAction*>(QStringLiteral("System2"));
    auto* s29Action = window.findChild<QAction*>(QStringLiteral("S29Mode1"));
    if (pages == nullptr || systemAction == nullptr || s29Action == nullptr) return 1;

    unlockThrough(*systemAction);
    settle();

    int saved = 0;
    auto save = [&](const QString& name) {
        settle();
        if (window.grab().save(folder.filePath(name + QStringLiteral(".png")))) ++saved;
    };
    const struct {
        const char* suffix;
        double scale;
    } sizes[] = {{"", 1.0}, {"-1.5x", 1.5}};
    for (const auto& size : sizes) {
        window.resize(designSize * size.scale);
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            save(pages->widget(i)->objectName() + QString::fromLatin1(size.suffix));
        }
    }
    window.resize(designSize);
    pages->setCurrentIndex(0);
    unlockThrough(*s29Action);
    for (const auto& size : sizes) {
        window.resize(designSize * size.scale);
        save(QStringLiteral("S29Mode") + QString::fromLatin1(size.suffix));
    }
    std::printf("%d pictures in %s\n", saved, argv[1]);
    return saved == 2 * (pages->count() + 1) ? 0 : 1;
}
