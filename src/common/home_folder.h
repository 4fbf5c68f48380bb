#pragma once
// The user's home folder: $HOME when it is a full path, otherwise the one the
// password database names for the user (a service started without HOME still
// has one); nothing when neither is known. Never the current folder or /tmp,
// where others could read or plant what is kept there.

#include <filesystem>
#include <optional>

namespace nv {

std::optional<std::filesystem::path> homeFolder();

} // namespace nv
