/*
 * Test helpers that save some process state and put it back when they are destroyed: the file-size
 * limit with its SIGXFSZ handler, an environment variable, and the working directory. TempDir
 * makes a unique folder and removes it with everything in it. The remaining functions read and
 * write whole files, build shell lines that wait for a file, and give the corpora folder.
 */
#include "tests/support/TestEnv.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace lftest {

ScopedFileSizeLimit::ScopedFileSizeLimit(uint64_t bytes)
{
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the test
    // process.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is saved and changed; the hard limit is left as it was.
    m_oldCurrent = limit.rlim_cur;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_oldCurrent;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_oldHandler);
}

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "lftest-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable so removal succeeds.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Symlinks are skipped so that no directory outside the folder gets its permissions
        // changed.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    // Every error goes into ec, so the destructor never throws, even for a folder that is already
    // gone.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : m_name(std::move(name))
{
    // The old value is copied before setenv runs, because setenv may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv(m_name.c_str()))
        m_old = old;
    if (value)
        setenv(m_name.c_str(), value->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

ScopedEnv::~ScopedEnv()
{
    if (m_old)
        setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

ScopedCwd::ScopedCwd(const std::filesystem::path& dir) : m_old(std::filesystem::current_path())
{
    std::filesystem::current_path(dir);
}

ScopedCwd::~ScopedCwd()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if the old folder has since been
    // removed.
    std::filesystem::current_path(m_old, ec);
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    // In blocks: a character at a time takes seconds for the files of many megabytes in
    // the sanitizer build.
    std::vector<uint8_t> bytes;
    char block[1 << 16];
    // The last partial block fails read but still sets gcount. A 70000-byte file is read as 65536
    // bytes, then 4464, and the next read gives 0, which ends the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        const size_t had = bytes.size();
        bytes.resize(had + size_t(in.gcount()));
        std::memcpy(bytes.data() + had, block, size_t(in.gcount()));
    }
    return bytes;
}

std::string ReadText(const std::filesystem::path& file)
{
    const auto bytes = ReadBytes(file);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened leaves the stream failed, so this check catches that too.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

void WriteText(const std::filesystem::path& file, const std::string& text)
{
    WriteBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string WaitForFileLines(const std::filesystem::path& go)
{
    // i counts sleeps of 10 ms, so the limit of 3000 gives about 30 s before the script exits with
    // 125.
    return "i=0\n"
           "while [ ! -e '" + go.string() + "' ]; do\n"
           "  { [ -d '" + go.parent_path().string() + "' ] && [ $i -lt 3000 ]; } || exit 125\n"
           "  i=$((i + 1)); sleep 0.01\n"
           "done\n";
}

std::filesystem::path CorporaDir()
{
    return LF_CORPORA_DIR_VALUE;
}

}  // namespace lftest
