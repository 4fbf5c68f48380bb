// The user guide in its window: the real docs/user-guide.md, its section
// links and its pictures.

#include "shell/user_guide_window.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <set>

namespace {

const QString kGuide = QStringLiteral(NV_SOURCE_DOCS_DIR "/user-guide.md");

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
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) pictures.insert(format.toImageFormat().name());
            else if (format.isAnchor() && format.anchorHref().startsWith(QLatin1Char('#')))
                links.insert(format.anchorHref().mid(1));
        }
    }
    EXPECT_GE(links.size(), 15u) << "the contents list links every section";
    for (const QString& link : links) EXPECT_TRUE(window.showSection(link)) << link.toStdString();
    EXPECT_GE(pictures.size(), 3u);
    for (const QString& picture : pictures) {
        const QVariant loaded = window.browser()->loadResource(QTextDocument::ImageResource, QUrl(picture));
        EXPECT_TRUE(loaded.isValid() && !loaded.toByteArray().isEmpty()) << picture.toStdString();
    }
}

TEST(UserGuideWindow, ClickingASectionLinkShowsThatSection) {
    nv::UserGuideWindow window(kGuide, {});
    window.show();
    window.browser()->verticalScrollBar()->setValue(0);
    emit window.browser()->anchorClicked(QUrl(QStringLiteral("#when-a-write-fails")));
    EXPECT_EQ(window.browser()->textCursor().block().text(), QStringLiteral("When a Write fails"));
    EXPECT_GT(window.browser()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(window.browser()->source().fileName(), QStringLiteral("user-guide.md")) << "still the guide";
}

TEST(UserGuideWindow, BackReturnsFromALinkCtrlHomeGoesToTheTopAndEscapeCloses) {
    nv::UserGuideWindow window(kGuide, {});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QScrollBar* bar = window.browser()->verticalScrollBar();
    bar->setValue(40);
    emit window.browser()->anchorClicked(QUrl(QStringLiteral("#when-a-write-fails")));
    ASSERT_GT(bar->value(), 40);
    QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(bar->value(), 40);
    EXPECT_FALSE(window.goBack()) << "nothing further back";
    bar->setValue(bar->maximum());
    QTest::keyClick(&window, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST(UserGuideWindow, AMissingGuideSaysWhereItWasLookedFor) {
    const QStringList lookedIn = nv::userGuideCandidates(QStringLiteral("/nowhere/bin"));
    EXPECT_EQ(lookedIn.value(0), QStringLiteral("/nowhere/bin/doc/user-guide.md"));
    EXPECT_EQ(lookedIn.value(1), QStringLiteral("/nowhere/share/doc/nv820-zeda/user-guide.md"));
    nv::UserGuideWindow window(QString(), lookedIn);
    const QString shown = window.browser()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("was not found")));
    EXPECT_TRUE(shown.contains(QStringLiteral("/nowhere/share/doc/nv820-zeda/user-guide.md")));
}

} // namespace
