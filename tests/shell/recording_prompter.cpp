/*
 * Keeps every box and file dialog request in order and returns answers popped from the front of
 * their queues. Once a queue runs dry, a box gets a default chosen by its button set and a file
 * dialog is cancelled.
 */
#include "shell/recording_prompter.h"

namespace nv::test {

BoxResult RecordingPrompter::showBox(const std::string& text, const std::string& caption, BoxIcon icon,
                                     BoxButtons buttons) {
    boxes.push_back({text, caption, icon, buttons});
    // whenShown runs after recording, so the callback already finds this box at the back of boxes.
    if (whenShown) whenShown(boxes.back());
    if (!boxAnswers.empty()) {
        const BoxResult answer = boxAnswers.front();
        boxAnswers.pop_front();
        return answer;
    }
    // Unscripted, the person agrees, and lets unsaved edits go.
    if (buttons == BoxButtons::SaveDiscardCancel) return BoxResult::Discard;
    if (buttons == BoxButtons::YesNoDefaultNo) return BoxResult::No;  // as Enter answers
    return buttons == BoxButtons::YesNo ? BoxResult::Yes : BoxResult::Ok;
}

std::optional<std::string> RecordingPrompter::openFile(const FileDialogRequest& request) {
    dialogs.push_back({false, request});
    if (fileAnswers.empty()) return std::nullopt;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

std::optional<std::string> RecordingPrompter::saveFile(const FileDialogRequest& request) {
    dialogs.push_back({true, request});
    if (fileAnswers.empty()) return std::nullopt;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

// Box texts in the order shown, so a test can compare the whole sequence in one expectation.
std::vector<std::string> RecordingPrompter::texts() const {
    std::vector<std::string> out;
    for (const auto& b : boxes) out.push_back(b.text);
    return out;
}

} // namespace nv::test
