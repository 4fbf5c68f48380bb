// The unsaved-edits tracker and the question before edits are thrown away,
// with the scripted prompter and with a real modal box.

#include "shell/qt_prompter.h"
#include "shell/recording_prompter.h"
#include "shell/unsaved_edits.h"
#include "config/config_block.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using nv::BoxResult;
using nv::UnsavedEdits;

// Each step applies one event and checks the title status. " *" shows only while the content
// differs from the last one started, saved, written, opened or read.
TEST(UnsavedEdits, FollowsWhatHappensToTheWindowsData) {
    using C = nv::EditableContent;
    struct Step {
        const char* what;
        std::function<void(UnsavedEdits&)> apply;
        const char* status;
    };
    const Step steps[] = {
        {"start", [](UnsavedEdits& e) { e.started(C{1, 2}); }, " Untitled"},
        {"edit", [](UnsavedEdits& e) { e.update(C{1, 3}); }, " Untitled *"},
        {"edit undone by hand", [](UnsavedEdits& e) { e.update(C{1, 2}); }, " Untitled"},
        {"edit", [](UnsavedEdits& e) { e.update(C{1, 3}); }, " Untitled *"},
        {"save", [](UnsavedEdits& e) { e.saved("/home/me/sites/Hall \xC3\xA9st.tbl", C{1, 3}); }, " Hall \xC3\xA9st.tbl"},
        {"edit", [](UnsavedEdits& e) { e.update(C{1, 4}); }, " Hall \xC3\xA9st.tbl *"},
        {"write", [](UnsavedEdits& e) { e.written(C{1, 4}); }, " Hall \xC3\xA9st.tbl"},
        {"a field left unchanged", [](UnsavedEdits& e) { e.update(C{1, 4}); }, " Hall \xC3\xA9st.tbl"},
        {"edit", [](UnsavedEdits& e) { e.update(C{1, 5}); }, " Hall \xC3\xA9st.tbl *"},
        {"open", [](UnsavedEdits& e) { e.opened("/tmp/other.tbl", C{7}); }, " other.tbl"},
        {"edit", [](UnsavedEdits& e) { e.update(C{8}); }, " other.tbl *"},
        {"read", [](UnsavedEdits& e) { e.read(C{9}); }, " Untitled"},
    };
    UnsavedEdits edits;
    for (const Step& step : steps) {
        step.apply(edits);
        EXPECT_EQ(edits.statusText(), step.status) << "after " << step.what;
    }
    // update reports only a change of state. {10} turns a clean {9} into modified, while {11}
    // keeps it modified and returns false.
    EXPECT_TRUE(edits.update(C{10})) << "the state changed";
    EXPECT_FALSE(edits.update(C{11})) << "still modified";
    EXPECT_EQ(edits.question(), "Save the changes to Untitled?");
}

TEST(UnsavedEdits, TheContentIsWhatSaveAndWriteTake) {
    nv::UnitImage image;
    image.buildStartupImage();
    const nv::EditableContent before = nv::editableContent(image);
    // Each change touches one part of the content: a key's canned flag, a database message byte,
    // or a PLL word. Any one of them must make the content differ.
    for (const auto& change : std::vector<std::function<void(nv::UnitImage&)>>{
             [](nv::UnitImage& i) { i.keyTable[18].canned = 1; },
             [](nv::UnitImage& i) { i.databaseImage[228 + 80 * 3] = 'x'; },
             [](nv::UnitImage& i) { i.setPllWord(7, i.pllWord(7) ^ 1u); },
         }) {
        nv::UnitImage changed = image;
        change(changed);
        EXPECT_NE(nv::editableContent(changed), before);
    }
    nv::UnitImage unsent = image;
    // The model and configuration images and the firmware bytes are left out of the content, so
    // changing them causes no question.
    unsent.modelImage[0] = 0;  // made at Save and Write from the rest
    unsent.configImage[0] = 0;
    unsent.setConfigByte(nv::cfg::kFirmwareMajor, 0x02);  // what Link learns from the unit
    unsent.setConfigByte(nv::cfg::kFirmwareMinor, 0x07);
    EXPECT_EQ(nv::editableContent(unsent), before);
}

TEST(UnsavedEdits, TheAnswerDecidesWhetherTheCommandGoesOn) {
    struct Case {
        bool modified;
        BoxResult answer;
        bool saveSucceeds;
        bool goesOn;
        int saves;
    };
    const Case cases[] = {
        {false, BoxResult::Cancel, true, true, 0},   // nothing to lose: no question
        {true, BoxResult::Cancel, true, false, 0},
        {true, BoxResult::Discard, true, true, 0},
        {true, BoxResult::Save, true, true, 1},
        {true, BoxResult::Save, false, false, 1},    // the save dialog was cancelled
    };
    for (const Case& c : cases) {
        UnsavedEdits edits;
        // The baseline {1} is saved under a file name, so the question names site.tbl.
        edits.saved("/x/site.tbl", {1});
        if (c.modified) edits.update({2});
        nv::test::RecordingPrompter prompter;
        prompter.boxAnswers.push_back(c.answer);
        int saves = 0;
        // The callback stands in for Save. When the answer is Save, its result decides whether the
        // command goes on, and it is called at most once.
        const bool goesOn = nv::mayDiscardEdits(edits, prompter, [&] {
            ++saves;
            return c.saveSucceeds;
        });
        EXPECT_EQ(goesOn, c.goesOn) << static_cast<int>(c.answer);
        EXPECT_EQ(saves, c.saves);
        ASSERT_EQ(prompter.boxes.size(), c.modified ? 1u : 0u);
        if (c.modified) {
            EXPECT_EQ(prompter.boxes[0].text, "Save the changes to site.tbl?");
            EXPECT_EQ(prompter.boxes[0].buttons, nv::BoxButtons::SaveDiscardCancel);
        }
    }
}

// Uses a real QtPrompter. showBox blocks in the box's modal loop, so a timer polls every 5 ms,
// records what the box shows and clicks the wanted button.
TEST(UnsavedEdits, ARealBoxAnsweredWithEachButton) {
    for (const auto& [button, expected] : {std::pair{QMessageBox::Cancel, BoxResult::Cancel},
                                           std::pair{QMessageBox::Discard, BoxResult::Discard},
                                           std::pair{QMessageBox::Save, BoxResult::Save}}) {
        nv::QtPrompter prompter;
        QString shownText;
        int buttonCount = 0;
        QTimer answer;
        answer.setInterval(5);
        // The button is copied into the lambda because a structured binding cannot be captured
        // before C++20.
        QObject::connect(&answer, &QTimer::timeout, [&, button = button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The poll returns until the modal box is up and visible, since the first ticks can
            // come before it appears.
            if (box == nullptr || !box->isVisible()) return;
            shownText = box->text();
            buttonCount = static_cast<int>(box->buttons().size());
            box->button(button)->click();
        });
        answer.start();
        UnsavedEdits edits;
        edits.update({1});
        const BoxResult result =
            prompter.showBox(edits.question(), nv::kAppTitle, nv::BoxIcon::Question, nv::BoxButtons::SaveDiscardCancel);
        answer.stop();
        EXPECT_EQ(result, expected);
        EXPECT_EQ(shownText, QStringLiteral("Save the changes to Untitled?"));
        EXPECT_EQ(buttonCount, 3);
    }
}

} // namespace
