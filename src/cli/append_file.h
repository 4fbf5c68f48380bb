#pragma once
// A record that only grows (--trace, --log): opened for appending, never
// truncated, and only when it is a plain file or not there yet. A device, a
// FIFO or a folder at the name is refused, and the open never waits (a FIFO
// without a reader would hold the tool forever).

#include <memory>
#include <string>

namespace nv::cli {

class AppendFile {
public:
    virtual ~AppendFile() = default;
    // The whole text, in one write.
    virtual bool append(const std::string& text) = 0;
};

// Throws CliError (bad input) naming why the file cannot be used.
std::unique_ptr<AppendFile> openAppendFile(const std::string& path);

} // namespace nv::cli
