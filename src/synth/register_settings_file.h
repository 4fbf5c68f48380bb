#pragma once
// The register settings file keeps the synthesizer's fields from one run to
// the next: read once when the window first shows, written at every close.
// Each read value is checked against its field; an empty, unreadable or
// out-of-range value is reported and leaves its own field as it is, and the
// reading goes on with the next key.

#include "common/ui_hooks.h"
#include "synth/pll_register_set.h"
#include "synth/private_profile.h"

#include <string>
#include <string_view>

namespace nv {

inline constexpr const char* kRegisterSettingsFileName = "NV8202485E.ini";

// The file in the folder the program started in.
std::string registerSettingsPath(const std::string& startFolder);

// The lock file that keeps a second copy in the same folder from writing the
// settings file too (common/instance_lock.h); "" when none can be had.
std::string registerSettingsLockPath(const std::string& startFolder);

// What a second copy started in a folder says: it reads the settings file
// but leaves writing it to the copy that was there first.
std::string anotherCopyText(const std::string& startFolder);

// "Reg 0" .. "Reg 7".
std::string registerSection(int word);

// Reads the 30 user-settable fields in their fixed order; messages go through
// hooks.showMessage. True when every key was accepted.
bool loadRegisterSettings(PllRegisterSet& registers, const std::string& path, UiHooks& hooks);

// The same two over a settings file's text in memory: reading from it (or
// from the text read once already), and the text with every field written
// into it.
bool loadRegisterSettingsText(PllRegisterSet& registers, std::string_view text, UiHooks& hooks);
bool loadRegisterSettingsText(PllRegisterSet& registers, const ProfileText& profile, UiHooks& hooks);
std::string registerSettingsText(const PllRegisterSet& registers, std::string_view text);

// Writes all 42 fields, section by section; keys and lines the file holds
// besides them are left alone. A file that cannot be written is passed over
// without a word: closing the window must not be held up by it.
void saveRegisterSettings(const PllRegisterSet& registers, const std::string& path);

} // namespace nv
