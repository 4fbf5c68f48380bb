// The user guide in its window: the real docs/user-guide.md, its section
// links and its pictures.

#include "shell/user_guide_window.h"

#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <set>

namespace {

// The path is fixed when the test is built from NV_SOURCE_DOCS_DIR, so the tests read the real
// guide from the source tree.
const QString kGuide = QStringLiteral(NV_SOURCE_DOCS_DIR "/user-guide.md");

// An anchor is the heading in lower case with spaces turned into hyphens. For example, "S29
// images" becomes "s29-images".
TEST(UserGuideWindow, HeadingAnchorsAreThoseOfTheGuidesLinks) {
    EXPECT_EQ(nv::headingAnchor(QStringLiteral("Write and Reset")), QStringLiteral("write-and-reset"));
    EXPECT_EQ(nv::headingAnchor(QStringLiteral("The command-line tool nv820")),
              QStringLiteral("the-command-line-tool-nv820"));
    EXPECT_EQ(nv::headingAnchor(QStringLiteral("S29 images")), QStringLiteral("s29-images"));
    EXPECT_EQ(nv::headingAnchor(QStringLiteral("Messages")), QStringLiteral("messages"));
}

TEST(UserGuideWindow, EveryLinkAndPictureOfTheGuideLeadsSomewhere) {
    nv::UserGuideWindow window(kGuide, {});
    QTextDocument* document = window.browser()->document();
    std::set<QString> links;
    std::set<QString> pictures;
    // Walks every fragment of every block. Image formats give picture names, and in-page links
    // (href starting with '#') are kept without the '#'.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) pictures.insert(format.toImageFormat().name());
            else if (format.isAnchor() && format.anchorHref().startsWith(QLatin1Char('#')))
                links.insert(format.anchorHref().mid(1));
        }
    }
    EXPECT_GE(links.size(), 15u) << "the contents list links every section";
    // showSection must find each linked heading, so no contents link is left dangling.
    for (const QString& link : links) EXPECT_TRUE(window.showSection(link)) << link.toStdString();
    EXPECT_GE(pictures.size(), 3u);
    for (const QString& picture : pictures) {
        // Each picture must load as non-empty data through the browser's own resource lookup.
        const QVariant loaded = window.browser()->loadResource(QTextDocument::ImageResource, QUrl(picture));
        EXPECT_TRUE(loaded.isValid() && !loaded.toByteArray().isEmpty()) << picture.toStdString();
    }
}

TEST(UserGuideWindow, ClickingASectionLinkShowsThatSection) {
    nv::UserGuideWindow window(kGuide, {});
    window.show();
    // The view starts at the top, so a scroll value above zero proves that the click moved it.
    window.browser()->verticalScrollBar()->setValue(0);
    emit window.browser()->anchorClicked(QUrl(QStringLiteral("#when-a-write-fails")));
    EXPECT_EQ(window.browser()->textCursor().block().text(), QStringLiteral("When a Write fails"));
    EXPECT_GT(window.browser()->verticalScrollBar()->value(), 0);
    // The browser still shows the guide, which means following the anchor did not load some other
    // document.
    EXPECT_EQ(window.browser()->source().fileName(), QStringLiteral("user-guide.md")) << "still the guide";
}

TEST(UserGuideWindow, BackReturnsFromALinkCtrlHomeGoesToTheTopAndEscapeCloses) {
    nv::UserGuideWindow window(kGuide, {});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QScrollBar* bar = window.browser()->verticalScrollBar();
    // The view starts at 40 rather than the top, so the test can check that Back returns to this
    // exact place.
    bar->setValue(40);
    emit window.browser()->anchorClicked(QUrl(QStringLiteral("#when-a-write-fails")));
    ASSERT_GT(bar->value(), 40);
    QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(bar->value(), 40);
    // Only one link was followed, so after one step back goBack has nothing left and returns
    // false.
    EXPECT_FALSE(window.goBack()) << "nothing further back";
    bar->setValue(bar->maximum());
    QTest::keyClick(&window, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST(UserGuideWindow, TheReadersPlatformComesFirstInEachRunOfPlatformSections) {
    const QString guide = QStringLiteral(
        "# Ports\n"
        "<!-- platform: windows -->\n"
        "W1\n"
        "<!-- platform: linux -->\n"
        "L1\n"
        "L2\n"
        "<!-- platform: end -->\n"
        "between\n"
        "<!-- platform: linux -->\n"
        "L3\n"
        "<!-- platform: windows -->\n"
        "W2\n"
        "<!-- platform: end -->\n"
        "after");
    // In each run, the reader's platform section moves to the front and the marks are dropped.
    // With "windows", the second run L3, W2 becomes W2, L3.
    EXPECT_EQ(nv::readerPlatformFirst(guide, QStringLiteral("windows")),
              QStringLiteral("# Ports\nW1\nL1\nL2\nbetween\nW2\nL3\nafter"));
    EXPECT_EQ(nv::readerPlatformFirst(guide, QStringLiteral("linux")),
              QStringLiteral("# Ports\nL1\nL2\nW1\nbetween\nL3\nW2\nafter"));
    // Text without marks comes back unchanged.
    EXPECT_EQ(nv::readerPlatformFirst(QStringLiteral("no marks\nat all"), QStringLiteral("linux")),
              QStringLiteral("no marks\nat all"));
}

// The real guide in the window: this platform's paragraphs before the
// other's, and no mark shown.
TEST(UserGuideWindow, TheWindowShowsThisPlatformsSectionsFirst) {
    nv::UserGuideWindow window(kGuide, {});
    const QString shown = window.browser()->toPlainText();
    // Picks which of the two platform headings must come first, based on the platform the test
    // runs on.
    const bool windows = nv::readerPlatform() == QStringLiteral("windows");
    const QString mine = windows ? QStringLiteral("On Windows") : QStringLiteral("On Linux");
    const QString other = windows ? QStringLiteral("On Linux") : QStringLiteral("On Windows");
    ASSERT_GE(shown.indexOf(mine), 0);
    ASSERT_GE(shown.indexOf(other), 0);
    EXPECT_LT(shown.indexOf(mine), shown.indexOf(other));
    EXPECT_FALSE(shown.contains(QStringLiteral("platform:")));
}

// A picture wider than the page is scaled once, smoothly, and drawn at its
// own size: scaled while drawn, thin strokes of its letters would drop out.
TEST(UserGuideWindow, WidePicturesAreDrawnAtTheSizeTheyAreKeptAt) {
    nv::UserGuideWindow window(kGuide, {});
    QTextDocument* document = window.browser()->document();
    int fitted = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().charFormat().isImageFormat()) continue;
            const QTextImageFormat picture = it.fragment().charFormat().toImageFormat();
            // Only pictures given an explicit width are checked; the others are shown at their own
            // size.
            if (picture.width() <= 0) continue;
            const QImage kept = document->resource(QTextDocument::ImageResource, QUrl(picture.name())).value<QImage>();
            ASSERT_FALSE(kept.isNull()) << picture.name().toStdString();
            // The stored image must already have the format's size, so nothing is scaled while it
            // is drawn.
            EXPECT_EQ(kept.width(), qRound(picture.width())) << picture.name().toStdString();
            EXPECT_EQ(kept.height(), qRound(picture.height())) << picture.name().toStdString();
            EXPECT_LE(kept.width(), 640) << picture.name().toStdString();
            ++fitted;
        }
    }
    EXPECT_GE(fitted, 2) << "the guide's window-wide pictures";
}

TEST(UserGuideWindow, AMissingGuideSaysWhereItWasLookedFor) {
    const QStringList lookedIn = nv::userGuideCandidates(QStringLiteral("/nowhere/bin"));
    // The first place looked in is doc next to the executable's folder, and the second is
    // share/doc/nv820-zeda under that folder's parent.
    EXPECT_EQ(lookedIn.value(0), QStringLiteral("/nowhere/bin/doc/user-guide.md"));
    EXPECT_EQ(lookedIn.value(1), QStringLiteral("/nowhere/share/doc/nv820-zeda/user-guide.md"));
    // An empty path means the guide was not found, so the window lists the places it looked in
    // instead.
    nv::UserGuideWindow window(QString(), lookedIn);
    const QString shown = window.browser()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("was not found")));
    EXPECT_TRUE(shown.contains(QStringLiteral("/nowhere/share/doc/nv820-zeda/user-guide.md")));
}

} // namespace
