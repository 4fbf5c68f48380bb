#pragma once
// The three pages of keys: "Pager DataBase 1" (keys 1 to 8), "Pager DataBase
// 2" (9 to 16) and "Key F1~F3", nineteen rows of capcode, message type,
// function bits, canned box, length and message; and the Baud list, which
// sets the rate of every key. One handler serves each column and finds its
// key through the control's Tag.

#include "widgets/control_array.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QObject;
class QTabWidget;
class QWidget;

namespace nv {

class CapcodeFields;
class ControlEvents;
class MemoEdit;
class MessageBoxes;
struct UnitImage;

// The page of the window a key's row is on.
enum class KeyPage { Database1, Database2, FunctionKeys };
KeyPage pageOfKey(int key);
// Where Enter in a key's capcode field moves the focus: the next key's field,
// after F3 back to Key 1.
int nextCapcodeKey(int key);

// What the Initial Capcode dialog fills: each key's capcode field, stored
// through its own leave rule.
class KeyCapcodeFields {
public:
    virtual ~KeyCapcodeFields() = default;
    virtual QLineEdit* capcodeField(int key) const = 0;
    virtual void leaveCapcodeField(QLineEdit& field) = 0;
};

class KeyPages : public KeyCapcodeFields {
public:
    // parkFocus takes the focus out of every field, so the one left runs its
    // leave rule.
    KeyPages(UnitImage& image, MessageBoxes& boxes, ControlEvents& events, CapcodeFields& capcodes,
             std::function<void()> parkFocus);

    // The rows into the three pages; the pages belong to tabs, where Enter
    // in the last field of a page turns to the next.
    void build(QTabWidget& tabs, QWidget& database1, QWidget& database2, QWidget& functionKeys);
    // The Baud list of the window's baud row.
    void buildBaudList(QWidget& row);
    // Takes each control of the families into its array slot (by its Tag), in
    // the window's creation order, and binds the handlers.
    void collect(QObject& window);
    void bind();

    // The page shows the image's key records.
    void refresh();
    void showCapcodes();

    QGroupBox* group(KeyPage page) const;

    QLineEdit* capcodeField(int key) const override;
    void leaveCapcodeField(QLineEdit& field) override;

    // Control arrays, indexed by Tag. The capcode family holds the two
    // configuration capcodes too, at their field indexes.
    ControlArray<QLineEdit> edtAddr{"edtAddr", 52};
    ControlArray<QComboBox> cboType{"cboType", 20};
    ControlArray<QComboBox> cboFunBit{"cboFunBit", 20};
    ControlArray<QCheckBox> chkCan{"chkCan", 20};
    ControlArray<QLineEdit> edtCanLen{"edtCanLen", 20};
    ControlArray<MemoEdit> memCanMsg{"memCanMsg", 20};

private:
    QGroupBox* buildRows(QWidget& page, int firstKey, int keyCount, int groupHeight);
    void showMessageLengths();

    void capcodeKeyPress(QObject* sender, QChar& key);
    void typeClick(QObject* sender);
    void functionBitsClick(QObject* sender);
    void cannedClick(QObject* sender);
    void baudClick();
    void messageKeyPress(QObject* sender, QChar& key);
    void messageKeyDown(QObject* sender);
    void messageKeyUp(QObject* sender);
    void messageExit(QObject* sender);

    UnitImage& m_image;
    MessageBoxes& m_boxes;
    ControlEvents& m_events;
    CapcodeFields& m_capcodes;
    std::function<void()> m_parkFocus;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_pages[3] = {};
    QGroupBox* m_groups[3] = {};
    QComboBox* m_baud = nullptr;
};

} // namespace nv
