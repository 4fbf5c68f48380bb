#pragma once
// The program's own prompter, showing real modal Qt message boxes, for tests
// of what happens around a box: its modal loop, the window losing and getting
// back its activation. A timer closes each box with its first button as soon
// as it is the active modal widget, as a person would; the texts are kept.

#include "shell/qt_prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <string>
#include <vector>

namespace nv::test {

class RealBoxPrompter : public QtPrompter {
public:
    std::vector<std::string> texts;

    RealBoxPrompter() {
        m_closer.setInterval(5);
        QObject::connect(&m_closer, &QTimer::timeout, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && box->isVisible() && !box->buttons().isEmpty()) box->buttons().first()->click();
        });
    }

    BoxResult showBox(const std::string& text, const std::string& caption, BoxIcon icon,
                      BoxButtons buttons) override {
        texts.push_back(text);
        m_closer.start();
        const BoxResult result = QtPrompter::showBox(text, caption, icon, buttons);
        m_closer.stop();
        return result;
    }

private:
    QTimer m_closer;
};

} // namespace nv::test
