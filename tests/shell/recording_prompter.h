#pragma once
// A prompter for window tests: keeps every box and file dialog in order and
// answers from a script, so nothing modal ever blocks a headless test.

#include "common/prompter.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nv::test {

struct PromptedBox {
    std::string text;
    std::string caption;
    BoxIcon icon;
    BoxButtons buttons;
};

struct PromptedDialog {
    bool save;  // false: an open dialog
    FileDialogRequest request;
};

class RecordingPrompter : public Prompter {
public:
    std::vector<PromptedBox> boxes;
    std::vector<PromptedDialog> dialogs;
    std::deque<BoxResult> boxAnswers;                       // Ok/Yes/Discard when empty
    std::deque<std::optional<std::string>> fileAnswers;     // cancelled when empty
    // Sees each box as it shows, so a test can look at the window behind it.
    std::function<void(const PromptedBox&)> whenShown;

    BoxResult showBox(const std::string& text, const std::string& caption, BoxIcon icon,
                      BoxButtons buttons) override;
    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;

    std::vector<std::string> texts() const;
    void clear() {
        boxes.clear();
        dialogs.clear();
    }
};

} // namespace nv::test
