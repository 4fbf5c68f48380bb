#pragma once
// A main window for tests: a recording prompter, the window shown (start-up
// run), exposed and active so focus and keys behave as for a user.

#include "shell/recording_prompter.h"
#include "shell/tform1.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace nv::test {

class WindowFixture : public ::testing::Test {
protected:
    RecordingPrompter prompter;
    std::unique_ptr<TForm1> window;

    void SetUp() override {
        window = std::make_unique<TForm1>(prompter);
        show();
    }

    void show() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // A control of the window by its name; fails the test when it is missing.
    template <class T = QWidget>
    T* control(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << "no control named " << name;
        return found;
    }
};

} // namespace nv::test
