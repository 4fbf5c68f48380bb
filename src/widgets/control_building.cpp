/*
 * Creates each control as a child of the given parent at design coordinates and hands it back for
 * more setup. Lists and edits get a fixed size through place. Labels and boxes are moved first and
 * then sized to their text.
 */
#include "widgets/control_building.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace nv {

QLabel* addLabel(QWidget* parent, const QString& text, int left, int top, const std::optional<QFont>& font) {
    auto* label = new QLabel(text, parent);
    if (font) label->setFont(*font);
    label->move(left, top);
    // The label is sized after its font is set, so it fits its text in that font.
    label->adjustSize();
    return label;
}

QComboBox* addList(QWidget* parent, const char* name, const QStringList& items, int selected, int left, int top,
                   int width, int height) {
    auto* list = place(new QComboBox(parent), name, left, top, width, height);
    list->addItems(items);
    // The index is set only after the items exist, so it has an item to point at.
    list->setCurrentIndex(selected);
    return list;
}

QCheckBox* addBox(QWidget* parent, const char* name, const char* caption, int left, int top) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->move(left, top);
    box->adjustSize();
    return box;
}

QLineEdit* addEdit(QWidget* parent, const char* name, int maxLength, int left, int top, int width, int height) {
    auto* edit = place(new QLineEdit(parent), name, left, top, width, height);
    edit->setMaxLength(maxLength);
    return edit;
}

void paintText(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    // Each of the three colour groups gets the colour, so the text also keeps it while the window
    // is inactive.
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
    palette.setColor(QPalette::Disabled, role, color);
    widget->setPalette(palette);
}

} // namespace nv
