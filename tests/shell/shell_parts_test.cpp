// The window's small parts on their own: the memo's length limit, the
// start-up step runner, file dialog filters, the display check, the
// control arrays' matching by name and Tag, and the key pages' Enter order.

#include "widgets/control_array.h"
#include "shell/display_check.h"
#include "shell/key_pages.h"
#include "widgets/memo_edit.h"
#include "shell/qt_prompter.h"
#include "widgets/startup_sequence.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace nv::test {
namespace {

// ---- MemoEdit: a line break is stored as two characters and counts so.

class Memo : public ::testing::Test {
protected:
    MemoEdit memo;
    // Every Memo test works against a limit of 10 characters.
    void SetUp() override { memo.setMaxLength(10); }
};

TEST_F(Memo, TypingStopsAtTheLimitCountingALineBreakAsTwo) {
    struct Case {
        const char* before;
        int key;  // typed after the text
        const char* after;
    };
    // Worked against the limit of 10: "12345678" plus Return becomes 10 characters with \r\n.
    // "123456789" plus Return would reach 11, so the Return is dropped. "1234\r\n5678" is already
    // 10, so no letter fits. Backspace still works at the limit.
    const Case cases[] = {
        {"123456789", Qt::Key_A, "123456789a"},
        {"1234567890", Qt::Key_A, "1234567890"},
        {"12345678", Qt::Key_Return, "12345678\r\n"},
        {"123456789", Qt::Key_Return, "123456789"},
        {"1234\r\n5678", Qt::Key_A, "1234\r\n5678"},
        {"1234567890", Qt::Key_Backspace, "123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        memo.setText(QString::fromLatin1(c.before));
        memo.moveCursor(QTextCursor::End);
        QTest::keyClick(&memo, static_cast<Qt::Key>(c.key));
        EXPECT_EQ(memo.text().toStdString(), c.after);
        // textLength must equal the byte count of the expected string, which counts each \r\n as
        // two.
        EXPECT_EQ(memo.textLength(), static_cast<int>(std::string(c.after).size()));
    }
}

TEST_F(Memo, TypingOverASelectionMayUseTheRoomItFrees) {
    memo.setText(QStringLiteral("1234567890"));
    memo.selectAll();
    // All 10 selected characters go as the x is typed, so the full memo still accepts it.
    QTest::keyClick(&memo, Qt::Key_X);
    EXPECT_EQ(memo.text().toStdString(), "x");
}

TEST_F(Memo, PastingIsCutToWhatFitsWithoutSplittingALineBreak) {
    struct Case {
        const char* before;
        const char* pasted;
        const char* after;
    };
    // Worked cases: "1234567" leaves 3 free, so "ab" fits and the \r\n that would make 11 is cut
    // whole. "123456" leaves 4, exactly enough for "ab\r\n". A bare \n pasted into "12345" is
    // stored as \r\n, leaving room for one more letter.
    const Case cases[] = {
        {"", "abcdefghijkl", "abcdefghij"},
        {"1234567", "ab\r\ncd", "1234567ab"},
        {"123456", "ab\r\ncd", "123456ab\r\n"},
        {"12345", "ab\ncd", "12345ab\r\nc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        memo.setText(QString::fromLatin1(c.before));
        memo.moveCursor(QTextCursor::End);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        memo.paste();
        EXPECT_EQ(memo.text().toStdString(), c.after);
    }
}

// ---- Sequence runner: an error ends the sequence at its step.

TEST(Sequence, AnErrorEndsTheSequenceAtItsStepAndIsReportedOnce) {
    struct Case {
        int failingStep;  // -1: none
        bool withMessage;
        std::vector<int> ran;
        std::vector<std::string> reported;
    };
    // runSequence returns the index of the failing step, or -1 when none fails. Later steps never
    // run, and a thrown non-std exception such as the int 7 is reported once as an empty message.
    const Case cases[] = {
        {-1, true, {0, 1, 2}, {}},
        {0, true, {}, {"step 0 failed"}},
        {1, true, {0}, {"step 1 failed"}},
        {2, false, {0, 1}, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failingStep);
        std::vector<int> ran;
        std::vector<std::string> reported;
        std::vector<SequenceStep> steps;
        for (int i = 0; i < 3; ++i) {
            // i is captured by value, so each step keeps its own number. ran and the case are
            // captured by reference.
            steps.push_back({"step", [&, i] {
                                 if (i == c.failingStep) {
                                     if (c.withMessage) throw std::runtime_error("step " + std::to_string(i) + " failed");
                                     throw 7;
                                 }
                                 ran.push_back(i);
                             }});
        }
        const int failed = runSequence(steps, [&](const std::string& m) { reported.push_back(m); });
        EXPECT_EQ(failed, c.failingStep);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(reported, c.reported);
    }
}

// ---- File dialog filters, in the form the window declares them.

TEST(FileFilter, PairsOfTextAndPatternBecomeQtFilters) {
    struct Case {
        const char* filter;
        const char* qt;
    };
    // Each text|pattern pair becomes "text (patterns)", and the pairs are joined with ";;". A ;
    // between patterns becomes a space, and parentheses already in the text are kept. A text
    // without a pattern, or an empty filter, gives an empty result.
    const Case cases[] = {
        {"Table File[*.tbl]|*.tbl|Txt File[*.txt]|*.txt|All File[*.*]|*.*",
         "Table File[*.tbl] (*.tbl);;Txt File[*.txt] (*.txt);;All File[*.*] (*.*)"},
        {"Table files (*.tbl)|*.tbl", "Table files (*.tbl) (*.tbl)"},
        {"S-records|*.s29;*.S29", "S-records (*.s29 *.S29)"},
        {"Dangling text", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(qtFileFilter(c.filter).toStdString(), c.qt);
    }
}

// ---- Display check before Qt starts.

TEST(DisplayCheck, ADisplayServerDesktopNeedsADisplayOrAChosenPlatform) {
    struct Case {
        std::map<std::string, std::string> environment;
        bool needsServer;
        bool available;
    };
    // When a display server is needed, the check passes with a non-empty DISPLAY, with
    // WAYLAND_DISPLAY or with an explicit QT_QPA_PLATFORM. A DISPLAY that is set but empty counts
    // as none. When no server is needed, it passes with nothing set.
    const Case cases[] = {
        {{}, true, false},
        {{{"DISPLAY", ""}}, true, false},
        {{{"DISPLAY", ":0"}}, true, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, true, true},
        {{}, false, true},
    };
    for (const auto& c : cases) {
        // The variables are read from the case's map instead of the process environment, so the
        // result does not depend on the machine running the test.
        auto lookup = [&](const char* name) -> std::optional<std::string> {
            const auto it = c.environment.find(name);
            if (it == c.environment.end()) return std::nullopt;
            return it->second;
        };
        EXPECT_EQ(displayAvailable(lookup, c.needsServer), c.available);
    }
}

// ---- Control arrays: exact, case-sensitive prefix, right kind, Tag in range.

TEST(ControlArrayMatching, TakesOnlyItsOwnKindByExactPrefixAndTagInRange) {
    QWidget parent;
    // Only line edits named with the exact, case-sensitive prefix edtAddr and carrying a Tag from
    // 0 to 51 are taken. Each is stored at its Tag.
    ControlArray<QLineEdit> fields("edtAddr", 52);
    struct Case {
        const char* name;
        bool isField;
        int tag;  // -1: no Tag at all
        bool taken;
    };
    const Case cases[] = {
        {"edtAddr1", true, 0, true},      {"edtAddr52", true, 51, true},
        {"EdtAddr2", true, 1, false},     {"edtaddr3", true, 2, false},
        {"edtAddr4", false, 3, false},    {"edtAddr5", true, 52, false},
        {"edtAddr6", true, -1, false},    {"xedtAddr7", true, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // parent owns each widget, so rejected ones are deleted with it too.
        QWidget* w = c.isField ? static_cast<QWidget*>(new QLineEdit(&parent)) : new QLabel(&parent);
        w->setObjectName(QString::fromLatin1(c.name));
        if (c.tag >= 0) setTag(w, c.tag);
        EXPECT_EQ(fields.offer(w), c.taken);
        if (c.taken) {
            EXPECT_EQ(fields[c.tag], w);
        }
    }
    // Index 1 stays empty because EdtAddr2 was refused. -1 and 52 lie outside the array and give
    // nullptr.
    EXPECT_EQ(fields[1], nullptr);
    EXPECT_EQ(fields[-1], nullptr);
    EXPECT_EQ(fields[52], nullptr);
}

// ---- The key pages: Enter in a capcode field moves to the next key and its page.

TEST(CapcodeEnter, MovesToTheNextKeyAndItsPage) {
    struct Row { int from; int to; KeyPage page; };
    // Enter after key 18 wraps round to key 0 on Database1. The other rows show keys 1, 8, 16 and
    // 18 and the page each of them is on.
    const Row rows[] = {
        {0, 1, KeyPage::Database1},    {7, 8, KeyPage::Database2},
        {15, 16, KeyPage::FunctionKeys}, {17, 18, KeyPage::FunctionKeys},
        {18, 0, KeyPage::Database1},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(nextCapcodeKey(r.from), r.to) << r.from;
        EXPECT_EQ(pageOfKey(nextCapcodeKey(r.from)), r.page) << r.from;
    }
}

} // namespace
} // namespace nv::test
