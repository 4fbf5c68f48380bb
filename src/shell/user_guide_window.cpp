#include "shell/user_guide_window.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QSysInfo>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace nv {

QString headingAnchor(const QString& heading) {
    QString anchor;
    for (const QChar c : heading.trimmed().toLower()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) anchor += c;
        else if (c == QLatin1Char(' ')) anchor += QLatin1Char('-');
    }
    return anchor;
}

QStringList userGuideCandidates(const QString& programFolder) {
    const QDir here(programFolder);
    return {here.filePath(QStringLiteral("doc/user-guide.md")),
            QDir::cleanPath(here.filePath(QStringLiteral("../share/doc/nv820-zeda/user-guide.md"))),
            QStringLiteral(NV_SOURCE_DOCS_DIR "/user-guide.md")};
}

QString readerPlatformFirst(const QString& markdown, const QString& platform) {
    static const QRegularExpression mark(QStringLiteral("^<!-- platform: ([a-z]+) -->\\s*$"));
    QStringList out;
    QStringList first;   // the reader's sections of the run being read
    QStringList others;  // the rest of that run
    bool inRun = false;
    bool readersOwn = false;
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = mark.match(line);
        if (!match.hasMatch()) {
            (inRun ? (readersOwn ? first : others) : out).append(line);
            continue;
        }
        const QString name = match.captured(1);
        if (name == QStringLiteral("end")) {
            out += first;
            out += others;
            first.clear();
            others.clear();
            inRun = false;
            continue;
        }
        inRun = true;
        readersOwn = name == platform;
    }
    out += first;
    out += others;
    return out.join(QLatin1Char('\n'));
}

QString readerPlatform() {
    return QSysInfo::kernelType() == QStringLiteral("winnt") ? QStringLiteral("windows") : QStringLiteral("linux");
}

QString findUserGuide(const QString& programFolder) {
    for (const QString& candidate : userGuideCandidates(programFolder))
        if (QFileInfo(candidate).isFile()) return candidate;
    return {};
}

namespace {

// The guide as this platform's reader should see it: their platform's
// sections first. Loaded through the browser, so the guide stays the
// browser's source and its pictures and links resolve beside it.
class GuideBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl& name) override {
        QVariant loaded = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::MarkdownResource || !loaded.isValid()) return loaded;
        return readerPlatformFirst(QString::fromUtf8(loaded.toByteArray()), readerPlatform());
    }
};

} // namespace

UserGuideWindow::UserGuideWindow(const QString& guidePath, const QStringList& lookedIn, QWidget* parent)
    : QWidget(parent, Qt::Window), m_browser(new GuideBrowser(this)) {
    setObjectName(QStringLiteral("frmUserGuide"));
    setWindowTitle(QStringLiteral("NV820 Zeda User Guide"));
    m_browser->setObjectName(QStringLiteral("txtUserGuide"));
    // Links are followed here: a section link scrolls to its heading, which
    // Qt's Markdown reader gives no anchor of its own.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &UserGuideWindow::follow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(760, 640);

    // A reading window's keys: Esc closes it, Ctrl+Home and Ctrl+End go to
    // either end, Alt+Left and Backspace go back after a section link.
    const auto key = [this](QKeySequence sequence, auto action) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::Key_Escape), [this] { close(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { m_browser->verticalScrollBar()->setValue(0); });
    key(QKeySequence(Qt::CTRL | Qt::Key_End),
        [this] { m_browser->verticalScrollBar()->setValue(m_browser->verticalScrollBar()->maximum()); });
    key(QKeySequence(Qt::ALT | Qt::Key_Left), [this] { goBack(); });
    key(QKeySequence(Qt::Key_Backspace), [this] { goBack(); });

    if (!guidePath.isEmpty() && QFileInfo(guidePath).isFile()) {
        // As a source, so the pictures are found beside the guide.
        m_browser->setSource(QUrl::fromLocalFile(QFileInfo(guidePath).absoluteFilePath()),
                             QTextDocument::MarkdownResource);
        fitPictures();
    } else {
        m_browser->setPlainText(QStringLiteral("The user guide (user-guide.md) was not found. It was looked for in:\n\n") +
                                lookedIn.join(QLatin1Char('\n')));
    }
}

// The guide's pictures are window-sized screenshots: shown at most this wide,
// so the text beside them needs no sideways scrolling.
void UserGuideWindow::fitPictures() {
    constexpr int kMostWidth = 640;
    QTextCursor cursor(m_browser->document());
    for (QTextBlock block = m_browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) continue;
            QTextImageFormat picture = fragment.charFormat().toImageFormat();
            const QImage image = QImage::fromData(
                m_browser->loadResource(QTextDocument::ImageResource, QUrl(picture.name())).toByteArray());
            if (image.isNull() || image.width() <= kMostWidth) continue;
            // Scaled here, smoothly, and shown at its own size: the document
            // would scale a wider picture by dropping pixel columns, and with
            // them the thin strokes of its letters.
            const QImage fitted = image.scaledToWidth(kMostWidth, Qt::SmoothTransformation);
            const QUrl fittedName(picture.name() + QStringLiteral("#width=%1").arg(kMostWidth));
            // Kept under the name the document looks pictures up by: resolved
            // against its base, the guide's folder.
            m_browser->document()->addResource(QTextDocument::ImageResource,
                                               m_browser->document()->baseUrl().resolved(fittedName), fitted);
            picture.setName(fittedName.toString());
            picture.setWidth(fitted.width());
            picture.setHeight(fitted.height());
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(picture);
        }
    }
}

bool UserGuideWindow::showSection(const QString& anchor) {
    QTextDocument* document = m_browser->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0 || headingAnchor(block.text()) != anchor) continue;
        m_browser->setTextCursor(QTextCursor(block));
        const auto top = document->documentLayout()->blockBoundingRect(block).top();
        m_browser->verticalScrollBar()->setValue(static_cast<int>(top));
        return true;
    }
    return false;
}

bool UserGuideWindow::goBack() {
    if (m_back.isEmpty()) return false;
    m_browser->verticalScrollBar()->setValue(m_back.takeLast());
    return true;
}

void UserGuideWindow::follow(const QUrl& link) {
    const QUrl here = m_browser->source();
    const int from = m_browser->verticalScrollBar()->value();
    const auto section = [&](const QString& anchor) {
        if (showSection(anchor)) m_back.append(from);
    };
    if (link.isRelative() && link.path().isEmpty()) {
        section(link.fragment());
        return;
    }
    const QUrl target = here.resolved(link);
    if (target.isLocalFile() && target.adjusted(QUrl::RemoveFragment) == here.adjusted(QUrl::RemoveFragment)) {
        section(target.fragment());
        return;
    }
    QDesktopServices::openUrl(target);
}

} // namespace nv
