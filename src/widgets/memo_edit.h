#pragma once
// A memo as the key pages use it: plain text with a length limit that counts a
// line break as two characters (carriage return and line feed), which is how
// the text is stored in the unit.

#include <QPlainTextEdit>

namespace nv {

class MemoEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit MemoEdit(QWidget* parent = nullptr);

    // The text with "\r\n" line breaks.
    QString text() const;
    // Accepts "\r\n" or "\n" line breaks.
    void setText(const QString& text);

    int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength) { m_maxLength = maxLength; }

    // Length of text(): characters, a line break counting two.
    int textLength() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // How many of the characters about to be typed or pasted fit the limit.
    int room() const;

    int m_maxLength = 0;  // 0: no limit
};

} // namespace nv
