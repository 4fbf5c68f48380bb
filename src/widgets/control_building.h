#pragma once
// Placing a control the way the window's design gives it: a name, a place
// and a size in design pixels; labels and boxes sized to their text.

#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <optional>

class QCheckBox;
class QColor;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace nv {

template <class Widget>
Widget* place(Widget* widget, const char* name, int left, int top, int width, int height) {
    if (name != nullptr) widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel* addLabel(QWidget* parent, const QString& text, int left, int top,
                 const std::optional<QFont>& font = std::nullopt);
QComboBox* addList(QWidget* parent, const char* name, const QStringList& items, int selected, int left, int top,
                   int width, int height);
QCheckBox* addBox(QWidget* parent, const char* name, const char* caption, int left, int top);
QLineEdit* addEdit(QWidget* parent, const char* name, int maxLength, int left, int top, int width, int height);
// One colour for a role in every state, so a disabled control keeps it.
void paintText(QWidget* widget, QPalette::ColorRole role, const QColor& color);

} // namespace nv
