#pragma once
// The prompter of the desktop build: Qt message boxes and file dialogs,
// parented to the window that asks.

#include "common/prompter.h"

#include <QString>

class QWidget;

namespace nv {

class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    BoxResult showBox(const std::string& text, const std::string& caption, BoxIcon icon,
                      BoxButtons buttons) override;
    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;

private:
    QWidget* m_parent;
};

// The filter in the form a Qt file dialog takes ("Text (*.a);;Text (*.b)").
QString qtFileFilter(const std::string& filter);

} // namespace nv
