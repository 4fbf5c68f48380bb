#pragma once
// The version every program reports with --version: the project's version as
// the build was configured.

namespace nv {

extern const char* const kVersion;

} // namespace nv
