#pragma once
// The user guide inside the program (F1, Help > User Guide): the guide's
// Markdown shown with Qt's own Markdown support, its pictures beside it, and
// its links between sections followed within the window. Links to the web
// open in the desktop's browser.

#include <QString>
#include <QStringList>
#include <QWidget>

class QTextBrowser;
class QUrl;

namespace nv {

// The anchor a heading gets in the guide's links, as on the web pages the
// guide is also read on: lower case, punctuation dropped, spaces as hyphens
// ("Write and Reset" -> "write-and-reset").
QString headingAnchor(const QString& heading);

// The places the guide is looked for, first found wins: beside the program
// (the Windows folder, under doc/), where the Debian package puts it
// (../share/doc/nv820-zeda), and the source tree it was built from.
QStringList userGuideCandidates(const QString& programFolder);
QString findUserGuide(const QString& programFolder);

// The guide says what differs between the platforms in sections marked by
// comment lines, a run of them closed by an end mark:
//   <!-- platform: windows -->  ...  <!-- platform: linux -->  ...  <!-- platform: end -->
// The window shows the reader's platform's sections first in each run, the
// others after them; the marks themselves are left out.
QString readerPlatformFirst(const QString& markdown, const QString& platform);
// "windows" or "linux" (every other system reads the POSIX sections).
QString readerPlatform();

class UserGuideWindow : public QWidget {
    Q_OBJECT
public:
    // guidePath empty or missing: the window says where the guide was looked for.
    UserGuideWindow(const QString& guidePath, const QStringList& lookedIn, QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }
    // Scrolls the heading with that anchor to the top; false when there is none.
    bool showSection(const QString& anchor);
    // Back to where the reader was before the last section link (Alt+Left,
    // Backspace); false when no link was followed.
    bool goBack();

private:
    void follow(const QUrl& link);
    void fitPictures();

    QTextBrowser* m_browser;
    // The scroll positions left by following section links, latest last.
    QList<int> m_back;
};

} // namespace nv
