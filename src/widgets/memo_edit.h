#pragma once
// A memo as the key pages use it: plain text with a length limit that counts a
// line break as two characters (carriage return and line feed), which is how
// the text is stored in the unit.

#include <QPlainTextEdit>

#include <functional>
#include <optional>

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

    // Length of text(): characters, a line break counting two. With a rule
    // that lets in only characters of one byte (and one UTF-16 unit) each,
    // the bytes the text takes.
    int textLength() const;

    // The first character of a text that may not be typed or pasted; a key or
    // paste bringing one inserts nothing and emits characterRefused. A paste
    // bringing a control character other than a line break is refused so too.
    using CharacterRule = std::function<std::optional<char32_t>(const QString&)>;
    void setCharacterRule(CharacterRule firstRefused) { m_refusedIn = std::move(firstRefused); }

signals:
    // A key or a paste brought a character the rule refuses (its code point);
    // nothing was inserted.
    void characterRefused(uint character);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // How many of the characters about to be typed or pasted fit the limit.
    int room() const;

    int m_maxLength = 0;  // 0: no limit
    CharacterRule m_refusedIn;
};

} // namespace nv
