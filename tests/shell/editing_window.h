#pragma once
// Driving the window's editing controls as a user would: entering a field,
// typing, leaving it, choosing a list item with the keyboard, clicking a box.

#include "widgets/memo_edit.h"
#include "window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <cstring>
#include <string>

namespace nv::test {

class EditingWindow : public WindowFixture {
protected:
    UnitImage& image() { return window->image(); }

    // Enters the field, types the text and leaves the field.
    void typeAndLeave(QWidget* field, const QString& text) {
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(field, text);
        window->parkFocus();
    }

    // Chooses an item with the keyboard, so the list reports a user's choice.
    void choose(QComboBox* list, int position) {
        list->setFocus(Qt::OtherFocusReason);
        while (list->currentIndex() < position) QTest::keyClick(list, Qt::Key_Down);
        while (list->currentIndex() > position) QTest::keyClick(list, Qt::Key_Up);
    }

    static void click(QCheckBox* box) { box->click(); }

    std::string keyCapcode(int key) {
        return std::string(image().keyTable[static_cast<std::size_t>(key)].capcode, 7);
    }

    std::string slotBytes(int key) {
        return std::string(reinterpret_cast<const char*>(image().databaseImage.data() + db::slotOffset(key)), 80);
    }

    static std::string text(const QLineEdit* field) { return field->text().toStdString(); }

    QWidget* focused() const { return QApplication::focusWidget(); }
};

} // namespace nv::test
