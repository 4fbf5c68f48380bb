// Program start: the application, the main window, the message loop.

#include "common/instance_lock.h"
#include "common/version.h"
#include "link/port_names.h"
#include "shell/app_icon.h"
#include "shell/command_line.h"
#include "shell/display_check.h"
#include "shell/qt_prompter.h"
#include "shell/tform1.h"
#include "shell/work_folder.h"
#include "synth/register_settings_file.h"

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <new>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

// Desktops whose windows live on a display server named in the environment.
#if defined(__linux__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
constexpr bool kNeedsDisplayServer = true;
#else
constexpr bool kNeedsDisplayServer = false;
#endif

// Qt's GDI text path loses whole glyphs on Windows when font smoothing is
// off: its box for a glyph one pixel wide can miss where GDI draws it, so the
// captions' capital I and "!" vanish at 11 px. Its FreeType engine draws every
// glyph whole, smoothing on or off; a -platform argument or QT_QPA_PLATFORM
// still chooses otherwise.
#if defined(_WIN32)
constexpr const char* kDefaultPlatform = "windows:fontengine=freetype";
#else
constexpr const char* kDefaultPlatform = nullptr;
#endif

QtMessageHandler g_defaultMessageHandler = nullptr;

// While the application starts, a failure to reach the display is fatal to
// Qt, which would abort with a core dump; say what went wrong and exit instead.
void exitPlainlyOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (g_defaultMessageHandler != nullptr) g_defaultMessageHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "nv820-zeda: the window system could not be started.\n%s\n", qPrintable(message));
    std::_Exit(2);
}

} // namespace

int main(int argc, char** argv) {
    // Read before anything needs a display, so --help and --version work anywhere.
    const nv::ShellOptions options = nv::parseShellOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.error.empty() || options.help || options.version) nv::useStartingConsole();
    if (!options.error.empty()) {
        std::fprintf(stderr, "nv820-zeda: %s\nTry 'nv820-zeda --help'.\n", options.error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(nv::shellUsage(nv::defaultPortsFolder()).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("nv820-zeda %s\n", nv::kVersion);
        return 0;
    }

    if (!nv::displayAvailable(nv::processEnvironment, kNeedsDisplayServer)) {
        std::fputs("nv820-zeda: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "Start it from a desktop session, under Xvfb (xvfb-run -a nv820-zeda),\n"
                   "or with QT_QPA_PLATFORM=offscreen to run without showing anything.\n",
                   stderr);
        return 2;
    }

    if (kDefaultPlatform != nullptr && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", kDefaultPlatform);
    g_defaultMessageHandler = qInstallMessageHandler(exitPlainlyOnFatal);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_defaultMessageHandler);
    nv::useApplicationIcon();
    // The application's name, not a display name: Qt appends a display name to
    // every window title that does not end with it.
    QApplication::setApplicationName(QString::fromLatin1(nv::kAppTitle));
    // Lets the desktop match the window to the installed menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.nv820.zeda"));
    // The classic flat look the window was designed in, where the platform has it.
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) QApplication::setStyle(classic);
    // Before the window records the folder it starts in.
    if (options.startInDocuments && nv::enterDocumentsWorkFolder().isEmpty())
        std::fprintf(stderr, "nv820-zeda: %s could not be made; working in the folder it was started in\n",
                     qPrintable(QDir::toNativeSeparators(nv::documentsWorkFolder())));
    nv::QtPrompter prompter;
    try {
        // The six windows, in this order: the main window, then with it the
        // About box, the System password dialog, the Initial Capcode dialog,
        // the S29 password dialog and the Connection dialog. The dialogs belong
        // to the main window and live until it closes.
        TForm1 window(prompter);
        prompter.setParent(&window);
        // Held until the program ends; a second copy in this folder reads the
        // settings file but leaves writing it to the first.
        const nv::InstanceLock settingsLock(nv::registerSettingsLockPath(window.startFolder()));
        if (settingsLock.state() == nv::LockState::HeldByOther) window.leaveSettingsToAnotherCopy();
        if (options.s29) window.showModeSwitches();
        window.show();
        return QApplication::exec();
    } catch (const std::bad_alloc&) {
        prompter.setParent(nullptr);
        prompter.showError("Not enough memory to go on. Files saved before are intact.");
        return 2;
    } catch (const std::exception& e) {
        prompter.setParent(nullptr);
        prompter.showError(e.what());
    } catch (...) {
        prompter.setParent(nullptr);
        prompter.showError(std::string());
    }
    return 0;
}
