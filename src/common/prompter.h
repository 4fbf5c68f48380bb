#pragma once
// Every message box and file dialog of the window goes through one prompter,
// so the window can be driven headless: the desktop build asks the person at
// the screen, tests answer from a script and see every text in order. Its
// boxes are the same seam the core's UiHooks show theirs through; it adds the
// file dialogs. Free of Qt, like everything in common/.

#include "common/ui_hooks.h"

#include <optional>
#include <string>
#include <vector>

namespace nv {

struct FileDialogRequest {
    std::string caption;
    std::string initialFolder;
    // "Text|pattern|Text|pattern" pairs, as the window's dialogs declare them.
    std::string filter;
    std::string defaultExtension;  // without the dot; added when the name has none
    std::string fileName;          // proposed name
    bool mustExist = false;
    bool confirmOverwrite = false;
};

class Prompter : public MessageBoxes {
public:
    // The chosen path, or nothing when the dialog was cancelled.
    virtual std::optional<std::string> openFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> saveFile(const FileDialogRequest& request) = 0;
};

struct FileFilter {
    std::string description;
    std::string patterns;  // "*.tbl" or "*.a;*.b"
};

// Splits "Text|pattern|Text|pattern"; a trailing description without a
// pattern is dropped rather than guessed at.
std::vector<FileFilter> parseFileFilter(const std::string& filter);

} // namespace nv
