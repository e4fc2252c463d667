#pragma once
// A temporary folder of a benchmark's own, removed with everything in it at the end.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace lfbench {

class ScratchFolder {
public:
    // Made under the temporary folder with the given name and a unique end; the program
    // ends when it cannot be made.
    explicit ScratchFolder(const std::string& prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "cannot make a temporary folder\n");
            std::exit(1);
        }
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace lfbench
