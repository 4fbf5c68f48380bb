#pragma once
// The rules every capcode field of the window shares, the nineteen key
// fields and the two configuration capcodes alike: entering clears the
// field, a text grown past seven characters takes only Backspace, and leaving
// stores the capcode or sends the user back with the reason. The field whose
// text was refused last is remembered, so the window can tell while it is
// still shown unchanged.

#include <QPointer>
#include <QString>

#include <functional>

class QChar;
class QLineEdit;
class QObject;
class QWidget;

namespace nv {

class ControlEvents;
class MessageBoxes;
struct UnitImage;

class CapcodeFields {
public:
    // showKind shows again every field of the kind of a field index (the key
    // fields, or the two configuration capcodes) after one of them was stored.
    CapcodeFields(UnitImage& image, MessageBoxes& boxes, ControlEvents& events,
                  std::function<void(int fieldIndex)> showKind);

    void enter(QObject* sender);
    // Turns every key into a Backspace once the text is too long; returns
    // whether it took the key.
    bool guardKey(QObject* sender, QChar& key);
    // A paste or drop the field's maximum length would cut is undone whole,
    // with the message a text grown too long gets.
    void refuseCutPastes(QLineEdit& field);
    // The leave rule of the field holding fieldIndex (a key 0..18,
    // kLedCapcodeIndex or kTimeoutCapcodeIndex).
    void leave(QObject* sender, int fieldIndex);

    // Whether a field's text was refused and it still has the focus with that
    // text: nothing has changed that a new check could judge otherwise.
    bool refusedStillShown() const;
    bool refusedStillShown(const QLineEdit* field) const;

private:
    UnitImage& m_image;
    MessageBoxes& m_boxes;
    ControlEvents& m_events;
    std::function<void(int)> m_showKind;
    QPointer<QLineEdit> m_refusedField;
    QString m_refusedText;
};

} // namespace nv
