#pragma once
// A fresh folder per test under the system's temporary folder, removed again
// with the object; and small whole-file helpers for the files tests put there.

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace nv::test {

class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() /
                 ("nv820-test-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
        // Closed to others' writing whatever the umask, as a ports folder must be.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                                 std::filesystem::perms::others_exec);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

    // Makes portName (e.g. "COM1") lead to target, as a ports folder does.
    void linkPort(const std::string& portName, const std::string& target) const {
        std::error_code ignored;
        std::filesystem::remove(m_path / portName, ignored);
        std::filesystem::create_symlink(target, m_path / portName);
    }

private:
    std::filesystem::path m_path;
};

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace nv::test
