#pragma once
// Whether the window holds edits that are in no table file and no unit, and
// under which file name; and the question asked before such edits would be
// thrown away. Free of Qt: the window hands it the image's editable content
// after each handler and at each Save, Open, Read and Write, and shows its
// status text.
//
// Comparing the content rather than counting edits keeps the mark true
// however the image changed (a field's leave rule, the Initial Capcode fill,
// the System page, Restore all factory settings) and clears it again when an
// edit is undone by hand, while leaving a field unchanged marks nothing.

#include "config/unit_image.h"
#include "common/prompter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nv {

// The name shown while the window's data came from no table file.
inline constexpr const char* kUntitledName = "Untitled";
inline constexpr const char* kModifiedMark = " *";

using EditableContent = std::vector<std::uint8_t>;

// What Save and Write take from the image: the key records, the database
// block's lengths and messages, and the configuration with the register words.
EditableContent editableContent(const UnitImage& image);

class UnsavedEdits {
public:
    // The window's data as it starts, from no file.
    void started(EditableContent content);
    // Everything the window holds is now in this table file (Save, or Open).
    void saved(const std::string& path, EditableContent content);
    void opened(const std::string& path, EditableContent content) { saved(path, std::move(content)); }
    // Everything the window holds is now in the unit; the file name stays.
    void written(EditableContent content) { m_baseline = std::move(content); m_modified = false; }
    // The window now shows what a unit holds: no file's content any more.
    void read(EditableContent content);
    // After any handler: true when the modified state changed.
    bool update(const EditableContent& now);

    bool modified() const { return m_modified; }
    // The table file's name without its folder, or kUntitledName.
    std::string name() const;
    // The whole path of that table file; empty for "Untitled".
    const std::string& path() const { return m_path; }
    // The status bar's text: the name, and the mark while modified.
    std::string statusText() const;
    // "Save the changes to <name>?"
    std::string question() const;

private:
    EditableContent m_baseline;
    std::string m_name;
    std::string m_path;
    bool m_modified = false;
};

// Before edits would be lost: true when the caller may go on. Unmodified, it
// asks nothing. Otherwise the question with Save, Discard and Cancel: Save
// runs `save`, which returns whether the edits were saved (a cancelled file
// dialog is no save, so the caller stops); Discard goes on; Cancel stops.
bool mayDiscardEdits(const UnsavedEdits& edits, Prompter& prompter, const std::function<bool()>& save);

} // namespace nv
