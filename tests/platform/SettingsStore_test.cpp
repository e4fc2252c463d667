/*
 * Exercises SettingsStore, which keeps sections of string keys and values in one INI-style file.
 * Get and its GetString and GetInt forms fall back to a given default; Set, SetInt, Remove and
 * Update write; ReadAll and Parse give the whole content. Several stores on one path, in one
 * thread or many, see and keep each other's values, so each write has to work from the file as it
 * is at that moment. Keys and values holding brackets, equals signs, comment marks, backslashes or
 * line breaks must read back unchanged, and older files must read as before. A path that is a
 * folder, a pipe, unreadable or over 16 MB gives defaults with Problem set, and writes fail with
 * LastError set while the file stays untouched.
 */
#include "platform/SettingsStore.h"
#include "tests/support/AsOrdinaryUser.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include <thread>
#include <vector>

namespace {
const std::string kKey = "Software\\Lanternfolio\\Version 1.0";
}

TEST(SettingsStore, MissingFileGivesFallbacks)
{
    lftest::TempDir dir;
    // Neither the folder nor the file exists, so each getter returns its fallback, or nothing in
    // the case of Get.
    lfplat::SettingsStore store((dir / "Lanternfolio" / "settings.ini").string());
    EXPECT_FALSE(store.Get(kKey, "LeftViewWidth"));
    EXPECT_EQ(store.GetString(kKey, "LeftViewWidth", "200"), "200");
    EXPECT_EQ(store.GetInt(kKey, "LeftViewWidth", 200), 200);
}

TEST(SettingsStore, CreatesFolderAndKeepsValues)
{
    lftest::TempDir dir;
    lfplat::SettingsStore store((dir / "Lanternfolio" / "settings.ini").string());
    // Set creates the missing parent folder that the path names.
    ASSERT_TRUE(store.Set(kKey, "LeftViewWidth", "250"));
    // Negative numbers survive SetInt and GetInt.
    ASSERT_TRUE(store.SetInt("Lanternfolio Photo Editor\\Settings", "MainWndPos", -3));
    EXPECT_EQ(store.GetInt(kKey, "LeftViewWidth", 0), 250);
    EXPECT_EQ(store.GetInt("Lanternfolio Photo Editor\\Settings", "MainWndPos", 0), -3);
    ASSERT_TRUE(store.Remove(kKey, "LeftViewWidth"));
    EXPECT_FALSE(store.Get(kKey, "LeftViewWidth"));
}

TEST(SettingsStore, TwoWritersKeepEachOthersValues)
{
    lftest::TempDir dir;
    const std::string path = (dir / "settings.ini").string();
    lfplat::SettingsStore manager(path);
    lfplat::SettingsStore editor(path);
    ASSERT_TRUE(manager.Set(kKey, "LeftViewWidth", "210"));
    ASSERT_TRUE(editor.Set(kKey, "ImgQuality", "90"));
    // Manager's third Set must keep editor's ImgQuality, which manager never set itself; a write
    // from a stale copy of the file would drop it.
    ASSERT_TRUE(manager.Set(kKey, "WindowHeight", "700"));
    EXPECT_EQ(editor.GetString(kKey, "LeftViewWidth", ""), "210");
    EXPECT_EQ(manager.GetString(kKey, "ImgQuality", ""), "90");
    EXPECT_EQ(editor.GetString(kKey, "WindowHeight", ""), "700");
}

TEST(SettingsStore, UpdateMakesSeveralChangesInOneWriteAndKeepsOthers)
{
    lftest::TempDir dir;
    const std::string path = (dir / "settings.ini").string();
    lfplat::SettingsStore editor(path);
    ASSERT_TRUE(editor.Set(kKey, "ImgQuality", "90"));
    lfplat::SettingsStore manager(path);
    ASSERT_TRUE(manager.Set("Recent", "File3", "/old.jpg"));
    // Update hands the callback the whole content and writes its changes in one go. File3 from the
    // earlier Set is erased, and editor's section must survive.
    ASSERT_TRUE(manager.Update([](lfplat::SettingsStore::Content& all) {
        all["Recent"]["File1"] = "/a.jpg";
        all["Recent"]["File2"] = "/b.png";
        all["Recent"].erase("File3");
    }));
    auto all = editor.ReadAll();
    // Compared as a whole, so the erased File3 must be absent, not merely empty.
    EXPECT_EQ(all["Recent"], (lfplat::SettingsStore::Section{{"File1", "/a.jpg"}, {"File2", "/b.png"}}));
    EXPECT_EQ(all[kKey]["ImgQuality"], "90");
}

// prefix followed by n ("w3"); built in place, which the optimiser does not mistake for
// an overlapping copy as it does with "w" + std::to_string(n).
std::string Numbered(const char* prefix, int n)
{
    std::string name = prefix;
    name += std::to_string(n);
    return name;
}

TEST(SettingsStore, ConcurrentWritersLoseNothing)
{
    lftest::TempDir dir;
    const std::string path = (dir / "settings.ini").string();
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        // w is captured by value so that each thread writes its own section; path is captured by
        // reference and stays alive until the joins.
        writers.emplace_back([&, w] {
            lfplat::SettingsStore store(path);
            for (int i = 0; i < 10; ++i)
                store.SetInt(Numbered("w", w), Numbered("k", i), i);
        });
    }
    for (auto& t : writers)
        t.join();
    lfplat::SettingsStore store(path);
    auto all = store.ReadAll();
    // 4 writers times 10 keys: each section must hold all 10, so interleaved writes must not
    // overwrite one another.
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(all[Numbered("w", w)].size(), 10u) << "writer " << w;
}

TEST(SettingsStore, ValuesWithLineBreaksCannotInjectKeys)
{
    lftest::TempDir dir;
    lfplat::SettingsStore store((dir / "settings.ini").string());
    // The value holds a real newline, a carriage return and a literal backslash followed by n. All
    // must read back as written, and none may start a new key line.
    ASSERT_TRUE(store.Set(kKey, "Recent", "a\nUploadType=1\r\\n"));
    EXPECT_EQ(store.GetString(kKey, "Recent", ""), "a\nUploadType=1\r\\n");
    EXPECT_FALSE(store.Get(kKey, "UploadType"));
}

// Keys beginning with or holding what the reader treats specially are written so
// that they read back as themselves, beside their neighbours.
TEST(SettingsStore, KeysOfAnyTextReadBackAsThemselves)
{
    // Nineteen keys: bracket starts, comment marks, equals signs, leading and trailing spaces,
    // backslashes in every position, line breaks and the empty key.
    const std::string keys[] = {
        "[a", "[a]", "[", ";comment", "#hash", "a=b", "=", "==x", " lead", "trail ", "  ",
        "back\\slash", "\\", "end\\", "\\=", "\\[a", "line\nfeed", "cr\r", "",
    };
    lftest::TempDir dir;
    lfplat::SettingsStore store((dir / "settings.ini").string());
    ASSERT_TRUE(store.Set("Editor", "zoom", "60"));
    for (const std::string& key : keys)
        ASSERT_TRUE(store.Set("Editor", key, "value of " + key)) << key;
    for (const std::string& key : keys)
        EXPECT_EQ(store.Get("Editor", key), "value of " + key) << key;
    const auto all = store.ReadAll();
    // One section means that no key was read back as a section header.
    ASSERT_EQ(all.size(), 1u) << "no key became a section";
    // 19 keys plus zoom makes 20.
    EXPECT_EQ(all.at("Editor").size(), std::size(keys) + 1);
    EXPECT_EQ(store.Get("Editor", "zoom"), "60");
}

// A hand-written key that begins with a bracket stays a key of its section: the
// next write of any setting keeps the section's later keys where they were.
TEST(SettingsStore, HandWrittenBracketKeyKeepsItsSection)
{
    lftest::TempDir dir;
    const auto path = dir / "settings.ini";
    // In the file this line is \[a=1]. The backslash marks the bracket as part of a key, which
    // then splits at the first '=' into "[a" and "1]".
    lftest::WriteText(path, "[Editor]\n\\[a=1]\nzoom=60\n");
    lfplat::SettingsStore store(path.string());
    EXPECT_EQ(store.Get("Editor", "[a"), "1]");
    // A write to another section rewrites the file, and the bracket key must come out so that it
    // still reads as a key.
    ASSERT_TRUE(store.Set("Other", "x", "1"));
    EXPECT_EQ(store.Get("Editor", "[a"), "1]");
    EXPECT_EQ(store.Get("Editor", "zoom"), "60");
    // There must be no section named a=1, which would appear if the line were taken as a header.
    EXPECT_FALSE(store.ReadAll().count("a=1"));
}

// Lines the writer made before keys were escaped read as they did.
TEST(SettingsStore, EarlierFilesReadTheSame)
{
    // As file text: back\\slash reads as one backslash, value=a=b splits at the first '=', lines
    // starting with ';' or '#' are skipped, and lone\=6 reads as a key ending in a backslash.
    const auto content = lfplat::SettingsStore::Parse(
        "[S]\nplain=1\nback\\\\slash=2\nunder_score=3\nvalue=a=b\n;note=4\n#note=5\nlone\\=6\n");
    const lfplat::SettingsStore::Section expect = {
        {"plain", "1"}, {"back\\slash", "2"}, {"under_score", "3"}, {"value", "a=b"}, {"lone\\", "6"}};
    ASSERT_TRUE(content.count("S"));
    EXPECT_EQ(content.at("S"), expect);
}

TEST(SettingsStore, NonNumbersFallBack)
{
    lftest::TempDir dir;
    lfplat::SettingsStore store((dir / "settings.ini").string());
    store.Set(kKey, "A", "abc");
    // A leading space still reads as 42, while text with no number gives the fallback.
    store.Set(kKey, "B", " 42");
    EXPECT_EQ(store.GetInt(kKey, "A", 7), 7);
    EXPECT_EQ(store.GetInt(kKey, "B", 7), 42);
}

TEST(SettingsStore, FileThatCannotBeReadGivesDefaultsAndIsNeverReplaced)
{
    // A folder or a pipe in place of the file: reading must neither throw nor block.
    struct Case {
        const char* name;
        void (*make)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        {"pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lftest::TempDir dir;
        const auto path = dir / "settings.ini";
        // The lambda in the pipe case returns void, so its ASSERT_EQ can stop only that call.
        c.make(path);
        lfplat::SettingsStore store(path.string());
        EXPECT_TRUE(store.ReadAll().empty());
        EXPECT_EQ(store.GetInt(kKey, "LeftViewWidth", 200), 200);
        EXPECT_FALSE(store.Problem().empty());
        // The write must fail rather than replace the folder or pipe with a regular file.
        EXPECT_FALSE(store.Set(kKey, "LeftViewWidth", "250"));
        EXPECT_FALSE(store.LastError().empty());
        // The path keeps its type after the failed write.
        EXPECT_EQ(std::filesystem::status(path).type(), std::string(c.name) == "folder"
                                                           ? std::filesystem::file_type::directory
                                                           : std::filesystem::file_type::fifo);
    }
}

TEST(SettingsStore, UnreadableFileOfTheUserKeepsItsBytes)
{
    lftest::TempDir dir;
    // The temporary folder is opened to everyone so the ordinary user can reach the file inside
    // it.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    const auto path = dir / "settings.ini";
    const std::string bytes = "[" + kKey + "]\nLeftViewWidth=321\n";
    lftest::WriteText(path, bytes);
    // No permission bits at all: only root can read the file.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    // The lambda's codes tell which step went wrong: 1 a wrong Problem, 2 a value read anyway, 3 a
    // write that succeeded or gave another reason.
    const auto status = lftest::RunAsOrdinaryUser([&] {
        lfplat::SettingsStore store(path.string());
        if (store.Problem() != std::strerror(EACCES))
            return 1;
        if (store.GetInt(kKey, "LeftViewWidth", 200) != 200)
            return 2;
        if (store.Set(kKey, "LeftViewHeigth", "220") || store.LastError() != std::strerror(EACCES))
            return 3;
        return 0;
    });
    // An empty status means the helper could not switch users.
    if (!status)
        GTEST_SKIP() << "needs root to act as an ordinary user";
    EXPECT_EQ(*status, 0);
    // Bytes and permissions must both be unchanged; a write that replaced the file would change
    // both.
    EXPECT_EQ(lftest::ReadText(path), bytes);
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::none);
}

TEST(SettingsStore, FailedWriteGivesTheReason)
{
    lftest::TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    const auto folder = dir / "Lanternfolio";
    std::filesystem::create_directory(folder);
    // The folder can be read and entered, but neither its owner nor anyone else can write in it.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                             std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    const auto path = folder / "settings.ini";
    const auto status = lftest::RunAsOrdinaryUser([&] {
        lfplat::SettingsStore store(path.string());
        return !store.Set(kKey, "LeftViewWidth", "250") && store.LastError() == std::strerror(EACCES) ? 0 : 1;
    });
    if (!status)
        GTEST_SKIP() << "needs root to act as an ordinary user";
    EXPECT_EQ(*status, 0);
    // The failed write must not have created the file.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A file larger than any settings file is left as it is and said to be unreadable: read
// only in part, written back, it would lose its last sections. One of the limit is read
// whole, and a change that would take it over the limit is refused. A file just under the
// limit, at it and just over it are read whole a few times each: a test each.
struct SizeLimitCase {
    const char* name;
    size_t size;
    bool readable, writable;
};
// Prints only the case name, so gtest shows that and not the raw bytes of the struct.
void PrintTo(const SizeLimitCase& c, std::ostream* os) { *os << c.name; }
// 16 << 20 is 16777216 bytes, the 16 MB named in the messages below.
constexpr size_t kLimit = 16u << 20;
class SettingsStoreSizeLimit : public ::testing::TestWithParam<SizeLimitCase> {};

TEST_P(SettingsStoreSizeLimit, AFileOverTheSizeLimitIsNeverCut)
{
    const SizeLimitCase& c = GetParam();
    lftest::TempDir dir;
    const auto path = dir / "settings.ini";
    const std::string last = "[Last]\nkey=1\n";
    const std::string head = "[Big]\nfill=";
    // 11 bytes of head, then the fill, a newline and the 13 bytes of [Last]. At the limit that is
    // 11 + 16777191 + 1 + 13 = 16777216. The newline makes [Last] start a line of its own.
    const std::string bytes = head + std::string(c.size - head.size() - 1 - last.size(), 'x') + "\n" + last;
    ASSERT_EQ(bytes.size(), c.size);
    lftest::WriteText(path, bytes);
    lfplat::SettingsStore store(path.string());
    EXPECT_EQ(store.Problem(), c.readable ? "" : "it is larger than 16 MB");
    // [Last] closes the file, so its key reads as 1 only when the file was read whole.
    EXPECT_EQ(store.GetInt("Last", "key", 0), c.readable ? 1 : 0);
    // At the limit even a small addition would go over, so only the case 4096 bytes under the
    // limit can be written.
    EXPECT_EQ(store.Set(kKey, "LeftViewWidth", "250"), c.writable);
    if (c.writable) {
        EXPECT_EQ(store.GetInt("Last", "key", 0), 1);
        EXPECT_EQ(store.GetInt(kKey, "LeftViewWidth", 0), 250);
        return;
    }
    EXPECT_EQ(store.LastError(), c.readable ? "it would be larger than 16 MB" : "it is larger than 16 MB");
    // EXPECT_TRUE rather than EXPECT_EQ, so a failure does not print two 16 MB strings.
    EXPECT_TRUE(lftest::ReadText(path) == bytes) << "the file was changed";
}

// The last argument names each instance under, at or over.
INSTANTIATE_TEST_SUITE_P(Sizes, SettingsStoreSizeLimit,
                         ::testing::Values(SizeLimitCase{"under", kLimit - 4096, true, true},
                                           SizeLimitCase{"at", kLimit, true, false},
                                           SizeLimitCase{"over", kLimit + 1, false, false}),
                         [](const ::testing::TestParamInfo<SizeLimitCase>& info) { return std::string(info.param.name); });
