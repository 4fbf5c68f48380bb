/*
 * Gives each test its own temporary folder, named with two random numbers so that parallel tests
 * get different folders. The folder and everything in it is removed when the object goes away, and
 * removal errors are ignored. Copying is deleted, so only one owner removes it.
 */
#pragma once
// A fresh folder for one test, removed with the object.

#include <filesystem>
#include <random>
#include <string>

namespace simtest {

class ScratchDir {
public:
    ScratchDir() {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() /
                 ("nv820-sim-test-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace simtest
