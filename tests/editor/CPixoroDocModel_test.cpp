#include "editor/model/CPixoroDocModel.h"

#include "editor/model/CEarlyDecode.h"
#include "editor/model/CPixoroState.h"
#include "image/CLfColourProfile.h"
#include "image/CLfImage.h"
#include "resources/editor/EditorStrings.h"
#include "tests/editor/RecordingDoc.h"
#include "tests/editor/ScriptedPrompts.h"
#include "tests/image/CodecTestUtil.h"
#include "tests/image/ExifFields.h"
#include "tests/image/JpegItemFixtures.h"
#include "editor/model/MessageText.h"
#include "tests/image/PictureTestUtil.h"
#include "tests/image/PngChecks.h"
#include "tests/image/PngFiles.h"
#include "tests/image/TiffDirectory.h"
#include "tests/image/TiffPageBuilder.h"
#include "tests/image/codecs/ManySamplesPageBuilder.h"
#include "image/codecs/LfTiffPageWork.h"
#include "tests/image/codecs/MetafileBuilder.h"
#include "tests/support/AsOrdinaryUser.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace fs = std::filesystem;
using Answer = DocPrompts::Answer;
using Icon = DocPrompts::Icon;

namespace {

using lftest::RecordingDoc;

class CPixoroDocModelTest : public ::testing::Test {
protected:
    CPixoroDocModelTest()
    {
        state.m_strParamFilePath = (dir / "qkparam.dat").string();
        Write("a.jpg", lfimg::kTypeJPG, 40, 30);
        Write("b.png", lfimg::kTypePNG, 20, 10);
    }
    // Writes a test picture of that size as the file name in the folder.
    std::string Write(const std::string& name, uint32_t type, int width, int height)
    {
        auto picture = lftest::MakePicture(width, height, 24);
        const std::string path = (dir / name).string();
        EXPECT_TRUE(picture->Save(path.c_str(), type)) << picture->GetLastError();
        return path;
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // One edit: the image turns grey.
    void Edit()
    {
        doc.SubmitUndo();
        doc.GetImage()->GrayScale();
    }

    lftest::TempDir dir;
    CPixoroState state{(dir / "settings.ini").string()};
    lftest::ScriptedPrompts prompts;
    RecordingDoc doc{state, prompts};
};

TEST_F(CPixoroDocModelTest, OpensAnImageWithItsFolderAndTheParameterDigits)
{
    lftest::WriteText(dir / "qkparam.dat", "1|0\n2|1\n");
    state.m_bBestFitSuspended = true;
    state.m_nViewMode = 0;
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    ASSERT_NE(doc.GetImage(), nullptr);
    EXPECT_EQ(doc.GetImage()->GetWidth(), 40);
    EXPECT_EQ(doc.m_nLoadedHeight, 30);
    EXPECT_EQ(state.m_strCurrentPath, Path("a.jpg"));
    EXPECT_EQ(doc.title, "a.jpg");
    EXPECT_EQ(doc.GetFiles().Count(), 2);
    EXPECT_EQ(doc.m_nCurrentFile, 0);
    EXPECT_EQ(state.m_nParamSortKey, 2);
    EXPECT_EQ(state.m_nParamSortOrder, 1);
    EXPECT_TRUE(state.m_bImageLoaded);
    EXPECT_EQ(state.m_nViewMode, 1) << "a suspended best fit comes back";
    EXPECT_FALSE(state.m_bBestFitSuspended);
    EXPECT_EQ(doc.hints, std::vector<int>{CPixoroDocModel::kHintNewImage});
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(fs::exists(dir / "qkparam.dat")) << "the parameter file stays";
}

TEST_F(CPixoroDocModelTest, RefusedOpensSayWhyAndLeaveTheCurrentPath)
{
    lftest::WriteText(dir / "junk.jpg", "not a picture");
    lftest::WriteText(dir / "notes.txt", "text");
    fs::create_directory(dir / "folder.jpg");
    state.m_strCurrentPath = "/before.jpg";
    // Real pictures under names the editor does not open.
    Write("noextension", lfimg::kTypeJPG, 8, 8);
    Write("a.png.bak", lfimg::kTypePNG, 8, 8);
    const char notPictureName[] =
        "' %s '\n Was not opened: its name does not end in the extension of a picture the editor opens (such as "
        ".jpg, .png or .bmp).";
    struct Case {
        const char* name;
        const char* message;
        Icon icon;
        const char* shown = nullptr;  // the name in the message, when not name
    };
    const Case cases[] = {
        {"notes.txt", notPictureName, Icon::Information},
        {"noextension", notPictureName, Icon::Information},
        {"a.png.bak", notPictureName, Icon::Information},
        {"missing.jpg", "' %s '\n Was not found, it has been Removed Or Renamed.", Icon::Information},
        {"folder.jpg", "' %s '\n Is a folder, not a picture.", Icon::Information},
        // As a shell's completion names it: told as the folder it is.
        {"folder.jpg/", "' %s '\n Is a folder, not a picture.", Icon::Information, "folder.jpg"},
        {"folder.jpg//", "' %s '\n Is a folder, not a picture.", Icon::Information, "folder.jpg"},
        {"junk.jpg", "ERROR:It is not a valid PIXORO File.", Icon::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.messages.clear();
        RecordingDoc fresh(state, prompts);
        EXPECT_FALSE(fresh.OpenDocument(Path(c.name)));
        EXPECT_EQ(fresh.GetImage(), nullptr);
        EXPECT_EQ(state.m_strCurrentPath, "/before.jpg");
        ASSERT_EQ(prompts.messages.size(), 1u);
        std::string expected = c.message;
        if (auto at = expected.find("%s"); at != std::string::npos)
            expected.replace(at, 2, Path(c.shown ? c.shown : c.name));
        EXPECT_EQ(prompts.messages[0].first, expected);
        EXPECT_EQ(prompts.messages[0].second, c.icon);
        // Told the same before the open road closes what is shown; a picture is not refused.
        EXPECT_EQ(CPixoroDocModel::OpenRefusal(Path(c.name)), c.icon == Icon::None ? "" : expected);
    }
    EXPECT_EQ(CPixoroDocModel::OpenRefusal(Path("a.jpg")), "");
}

// A file the user may not read, or one in a folder the user may not enter, is said to be
// unreadable with the system's reason: not "not valid", not "not found". A folder on the
// way is told by the name alone, a file of its own by the open that fails. Root reads
// past modes, so the check runs as an ordinary user.
TEST_F(CPixoroDocModelTest, AFileTheUserMayNotReadIsToldWithTheReason)
{
    fs::permissions(dir.path(), fs::perms::all);
    Write("locked.jpg", lfimg::kTypeJPG, 8, 8);
    fs::permissions(dir / "locked.jpg", fs::perms::none);
    fs::create_directory(dir / "private");
    Write("private/inside.jpg", lfimg::kTypeJPG, 8, 8);
    fs::permissions(dir / "private", fs::perms::owner_all);
    const auto status = lftest::RunWithoutRoot([&] {
        int result = 0;
        for (const char* name : {"locked.jpg", "private/inside.jpg"}) {
            const std::string path = Path(name);
            const std::string told = "' " + path + " '\n Cannot be read: permission denied.";
            if (CPixoroDocModel::ClassifyOpen(path) != CPixoroDocModel::OpenProblem::Unreadable)
                result |= 1;
            if (CPixoroDocModel::OpenRefusal(path) != told)
                result |= 2;
            prompts.messages.clear();
            RecordingDoc fresh(state, prompts);
            if (fresh.OpenDocument(path) || prompts.messages.size() != 1 || prompts.messages[0].first != told)
                result |= 4;
            if (CPixoroDocModel::NameRefusal(path) != (name[0] == 'p' ? told : std::string()))
                result |= 32;
        }
        // Stepping onto it says the same and keeps the image shown.
        RecordingDoc stepping(state, prompts);
        if (!stepping.OpenDocument(Path("a.jpg")))
            return 8;
        prompts.messages.clear();
        if (stepping.LoadFromList(Path("locked.jpg")) || prompts.messages.size() != 1 ||
            prompts.messages[0].first.find("Cannot be read: permission denied.") == std::string::npos ||
            stepping.GetImage()->GetWidth() != 40)
            result |= 16;
        return result;
    });
    if (!status)
        GTEST_SKIP() << "needs root to act as an ordinary user";
    EXPECT_EQ(*status, 0) << "1: not classed unreadable, 2: refusal text, 4: open road's message, 8: no a.jpg, "
                             "16: step road, 32: what the name tells";
    // Its owner, who may read it, is not refused.
    fs::permissions(dir / "locked.jpg", fs::perms::owner_read);
    EXPECT_EQ(CPixoroDocModel::ClassifyOpen(Path("locked.jpg")), CPixoroDocModel::OpenProblem::None);
}

// How many times the file at path is opened, by anyone, from the counter's making on.
class OpenCount {
public:
    explicit OpenCount(const std::string& path) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            // Closes too: two opens in a row with nothing between would be one event.
            m_watch = ::inotify_add_watch(m_fd, path.c_str(), IN_OPEN | IN_CLOSE);
    }
    ~OpenCount()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenCount(const OpenCount&) = delete;
    OpenCount& operator=(const OpenCount&) = delete;
    bool Ok() const { return m_fd >= 0 && m_watch >= 0; }
    // The opens so far; the events are queued as the opens happen.
    int Opens()
    {
        alignas(inotify_event) char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(m_fd, buffer, sizeof buffer)) > 0)
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                m_opens += (event->mask & IN_OPEN) ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        return m_opens;
    }

private:
    int m_fd = -1;
    int m_watch = -1;
    int m_opens = 0;
};

// A picture that opens is opened as often as its decoder opens it: nothing else opens it
// to see that it may be read, and the command line's picture, decoded meanwhile, is not
// opened again.
TEST_F(CPixoroDocModelTest, APictureThatOpensIsOpenedOnlyByItsDecoder)
{
    const std::string path = Path("a.jpg");
    int decoderOpens = 0;
    {
        OpenCount count(path);
        ASSERT_TRUE(count.Ok());
        ASSERT_TRUE(CLfImage(path.c_str(), lfimg::kTypeJPG).IsValid());
        decoderOpens = count.Opens();
        ASSERT_GE(decoderOpens, 1);
    }
    {
        OpenCount count(path);
        const CPixoroDocModel::OpenRead read = CPixoroDocModel::ReadForOpen(path, state);
        ASSERT_NE(read.image, nullptr);
        EXPECT_EQ(read.image->GetWidth(), 40);
        EXPECT_EQ(count.Opens(), decoderOpens);
    }
    CEarlyDecode early(path);
    while (!early.Done())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    state.m_pEarlyDecode = &early;
    {
        OpenCount count(path);
        ASSERT_TRUE(doc.OpenDocument(path));
        EXPECT_EQ(doc.GetImage()->GetWidth(), 40);
        EXPECT_EQ(count.Opens(), 0) << "the picture decoded meanwhile was opened again";
    }
    state.m_pEarlyDecode = nullptr;
}

TEST(CPixoroDocModelOpen, EveryReasonAPathCannotOpenIsClassed)
{
    using Problem = CPixoroDocModel::OpenProblem;
    lftest::TempDir dir;
    lftest::WriteText(dir / "photo.jpg", "bytes are not looked at");
    lftest::WriteText(dir / "notes.txt", "text");
    fs::create_directory(dir / "folder.png");
    fs::create_symlink(dir / "gone.jpg", dir / "dangling.jpg");
    const std::pair<const char*, Problem> cases[] = {
        {"photo.jpg", Problem::None},          {"notes.txt", Problem::NotPictureName},
        {"folder.png", Problem::Folder},       {"folder.png/", Problem::Folder},
        {"missing.jpg", Problem::Missing},     {"dangling.jpg", Problem::Missing},
        {"photo.jpg/x.jpg", Problem::Missing},
    };
    for (const auto& [name, problem] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CPixoroDocModel::ClassifyOpen((dir / name).string()), problem);
        EXPECT_EQ(CPixoroDocModel::OpenRefusal((dir / name).string()).empty(), problem == Problem::None);
        EXPECT_EQ(CPixoroDocModel::NameRefusal((dir / name).string()),
                  CPixoroDocModel::OpenRefusal((dir / name).string()))
            << "the name alone tells every reason but a file this user may not read";
    }
}

TEST_F(CPixoroDocModelTest, SaveThenReloadGivesTheSamePixels)
{
    ASSERT_TRUE(doc.OpenDocument(Path("b.png")));
    Edit();
    const CLfImage edited(*doc.GetImage());
    ASSERT_TRUE(doc.DoSave(Path("b.png"), false));
    EXPECT_EQ(doc.GetUndo().Count(), 0);
    EXPECT_TRUE(lftest::SamePicture(*doc.GetImage(), edited)) << "the document holds the reloaded file";
    CLfImage onDisk(Path("b.png").c_str(), lfimg::kTypePNG);
    EXPECT_TRUE(lftest::SamePicture(onDisk, edited));
    EXPECT_EQ(prompts.jpegNamePending, std::vector<bool>{false});
    EXPECT_TRUE(prompts.proposedNames.empty()) << "a PNG saves in place";
}

TEST_F(CPixoroDocModelTest, AQualityAbove98SavesAs95AndTheDefaultIsStored)
{
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    JpegOptions choice = JpegOptions::FromPresets(state);
    choice.quality = 99;
    prompts.jpegChoice = choice;
    // What the file must hold: the same pixels encoded at 95 with the same options.
    CLfImage expected(*doc.GetImage());
    expected.info.quality = 95;
    expected.info.codecOption = choice.EncoderOptions();
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    ASSERT_TRUE(expected.Encode(bytes, size, lfimg::kTypeJPG));
    const std::vector<uint8_t> at95(bytes, bytes + size);
    std::free(bytes);

    ASSERT_TRUE(doc.DoSave(Path("a.jpg"), false));
    EXPECT_EQ(lftest::ReadBytes(dir / "a.jpg"), at95);
    EXPECT_FLOAT_EQ(state.m_fJpegQuality, 99.0f) << "the default box was checked";
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(CPixoroDocModelTest, TheEncodingAndSamplingChoicesReachTheFile)
{
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    JpegOptions choice = JpegOptions::ResetAll();
    choice.progressive = true;
    choice.horizontal = true;
    prompts.jpegChoice = choice;
    ASSERT_TRUE(doc.DoSave(Path("a.jpg"), false));
    const auto bytes = lftest::ReadBytes(dir / "a.jpg");
    // The frame header: progressive (FF C2), luma sampled 2 x 1.
    size_t sof = std::string::npos;
    for (size_t i = 2; i + 1 < bytes.size() && sof == std::string::npos; ++i)
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2))
            sof = i;
    ASSERT_NE(sof, std::string::npos);
    EXPECT_EQ(bytes[sof + 1], 0xC2);
    EXPECT_EQ(bytes[sof + 11], 0x21);
    EXPECT_FALSE(state.m_bJpegSaveSetting) << "Reset All cleared the default box: nothing stored";
}

TEST_F(CPixoroDocModelTest, TheJpegOptionBitsStayOffOtherFormats)
{
    ASSERT_TRUE(doc.OpenDocument(Path("b.png")));
    doc.GetImage()->info.codecOption = 0;
    ASSERT_TRUE(doc.DoSave(Path("b.png"), false));
    prompts.saveName = Path("c.tif");
    Edit();
    ASSERT_TRUE(doc.DoSave("", true));
    CLfImage tiff(Path("c.tif").c_str(), lfimg::kTypeTIF);
    EXPECT_TRUE(tiff.IsValid()) << "a TIFF with the default compression";
}

TEST_F(CPixoroDocModelTest, ASaveIntoAReadOnlyFolderLeavesTheOriginalAndTheEdits)
{
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    Edit();
    const auto before = lftest::ReadBytes(dir / "a.jpg");
    // The photo may be written by everyone, its folder by nobody; the superuser writes
    // anywhere, so the save runs in a child process as an ordinary user.
    fs::permissions(dir / "a.jpg", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                       fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        int result = 0;
        if (doc.DoSave(Path("a.jpg"), false))
            result |= 1;
        if (doc.GetUndo().Count() != 1)
            result |= 2;
        if (prompts.messages.size() != 1 || prompts.messages[0].first.find("Permission denied") == std::string::npos)
            result |= 4;
        _exit(result);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    fs::permissions(dir.path(), fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved, 2: undo count changed, 4: no system reason shown";
    EXPECT_EQ(lftest::ReadBytes(dir / "a.jpg"), before);
}

TEST_F(CPixoroDocModelTest, AFailingEncoderLeavesTheOriginalByteForByteAndTheEdits)
{
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    Edit();
    Edit();
    const auto before = lftest::ReadBytes(dir / "a.jpg");
    doc.failWrites = true;
    EXPECT_FALSE(doc.DoSave(Path("a.jpg"), false));
    EXPECT_EQ(lftest::ReadBytes(dir / "a.jpg"), before);
    EXPECT_EQ(doc.GetUndo().Count(), 2);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].first, "the encoder refused");
}

TEST_F(CPixoroDocModelTest, TheRealEncoderRefusingLeavesNoFileBehind)
{
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    // A 4-bit grey ramp stays a palette image, which the JPEG encoder refuses.
    auto ramp = std::make_unique<CLfImage>(4, 4, 4);
    for (uint8_t i = 0; i < 16; ++i)
        ramp->SetPaletteColor(i, i, i, i);
    ASSERT_TRUE(ramp->IsGrayScale());
    doc.SetImage(std::move(ramp));
    doc.SubmitUndo();
    prompts.saveName = Path("new.jpg");
    EXPECT_FALSE(doc.DoSave("", true));
    EXPECT_FALSE(fs::exists(dir / "new.jpg"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].first.find("JPEG"), std::string::npos) << prompts.messages[0].first;
    EXPECT_EQ(doc.GetUndo().Count(), 1);
    // No temporary file is left beside the pictures.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

TEST_F(CPixoroDocModelTest, AFailedSaveAsKeepsAFileAlreadyAtTheChosenName)
{
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    Edit();
    const auto other = lftest::ReadBytes(dir / "b.png");
    prompts.saveName = Path("b.png");
    doc.failWrites = true;
    EXPECT_FALSE(doc.DoSave("", true));
    EXPECT_EQ(lftest::ReadBytes(dir / "b.png"), other);
}

TEST_F(CPixoroDocModelTest, CancellingTheOptionsOrTheFileDialogKeepsTheEdits)
{
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    Edit();
    prompts.jpegOk = false;
    EXPECT_FALSE(doc.DoSave("", true));
    EXPECT_EQ(doc.GetUndo().Count(), 1);
    prompts.jpegOk = true;
    prompts.saveName.clear();  // the file dialog is cancelled
    EXPECT_FALSE(doc.DoSave("", true));
    EXPECT_EQ(doc.GetUndo().Count(), 1);
    EXPECT_EQ(prompts.jpegNamePending, (std::vector<bool>{true, true}));
}

TEST_F(CPixoroDocModelTest, SaveAsProposesTheFilesOwnNameWhenItsFormatsRowListsIt)
{
    // The name as written, capitals and all: Enter then replaces that file (after the
    // dialog's question) rather than writing a second one beside it.
    for (const char* name : {"IMG_0001.JPG", "a8.Jpg"}) {
        const std::string photo = Write(name, lfimg::kTypeJPG, 8, 8);
        prompts = lftest::ScriptedPrompts();
        ASSERT_TRUE(doc.OpenDocument(photo));
        doc.pathName = photo;
        EXPECT_FALSE(doc.DoSave("", true));
        ASSERT_EQ(prompts.proposedNames.size(), 1u);
        EXPECT_EQ(prompts.proposedNames[0], photo);
    }
    // A file whose name says another format than it holds: the extension goes.
    const std::string misnamed = Write("shot.PNG", lfimg::kTypeJPG, 8, 8);
    prompts = lftest::ScriptedPrompts();
    ASSERT_TRUE(doc.OpenDocument(misnamed));
    doc.pathName = misnamed;
    EXPECT_FALSE(doc.DoSave("", true));
    ASSERT_EQ(prompts.proposedNames.size(), 1u);
    EXPECT_EQ(prompts.proposedNames[0], Path("shot"));

    const std::string tiff = Write("scan.tiff", lfimg::kTypeTIF, 8, 8);
    prompts = lftest::ScriptedPrompts();
    ASSERT_TRUE(doc.OpenDocument(tiff));
    doc.pathName = tiff;
    prompts.saveName = Path("scan.png");
    ASSERT_TRUE(doc.DoSave(tiff, false)) << "a TIFF is not saved in place";
    ASSERT_EQ(prompts.proposedNames.size(), 1u);
    EXPECT_EQ(prompts.proposedNames[0], Path("scan.tiff"));
    EXPECT_TRUE(fs::exists(dir / "scan.png"));
    EXPECT_EQ(state.m_strCurrentPath, Path("scan.png"));
    EXPECT_EQ(doc.title, "scan.png");
}

TEST_F(CPixoroDocModelTest, SaveAsOfAnUntitledImageProposesItsTitle)
{
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    doc.pathName.clear();  // as a pasted image: no file yet
    prompts.saveName.clear();
    EXPECT_FALSE(doc.DoSave("", true));
    ASSERT_EQ(prompts.proposedNames.size(), 1u);
    EXPECT_EQ(prompts.proposedNames[0], "") << "an empty title gives an empty proposal";
}

// A type the editor reads but does not write is told at Save As, and the dialog comes
// again with the name without that extension; nothing is written under it.
TEST_F(CPixoroDocModelTest, ATypeTheEditorDoesNotWriteIsToldAndTheDialogComesAgain)
{
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    Edit();
    prompts.saveNames = {Path("drawing.wmf"), Path("drawing.EMF"), Path("drawing.png")};
    ASSERT_TRUE(doc.DoSave("", true));
    EXPECT_FALSE(fs::exists(dir / "drawing.wmf"));
    EXPECT_FALSE(fs::exists(dir / "drawing.EMF"));
    EXPECT_TRUE(CLfImage(Path("drawing.png").c_str(), lfimg::kTypePNG).IsValid());
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].first, "' " + Path("drawing.wmf") +
                                             " '\n Cannot be saved: the editor reads .wmf files but does not write "
                                             "them. Choose another type.");
    EXPECT_NE(prompts.messages[1].first.find(".EMF files"), std::string::npos) << prompts.messages[1].first;
    EXPECT_EQ(prompts.messages[0].second, Icon::Information);
    ASSERT_EQ(prompts.proposedNames.size(), 3u);
    EXPECT_EQ(prompts.proposedNames[1], Path("drawing")) << "offered again without the extension";
    EXPECT_EQ(state.m_strCurrentPath, Path("drawing.png"));
    EXPECT_EQ(doc.title, "drawing.png");

    // Cancelled the second time: nothing written, the edits stay.
    Edit();
    prompts = lftest::ScriptedPrompts();
    prompts.saveNames = {Path("other.wmf")};
    EXPECT_FALSE(doc.DoSave("", true));
    EXPECT_EQ(prompts.proposedNames.size(), 2u);
    EXPECT_EQ(prompts.messages.size(), 1u);
    EXPECT_FALSE(fs::exists(dir / "other.wmf"));
    EXPECT_EQ(doc.GetUndo().Count(), 1);
}

TEST_F(CPixoroDocModelTest, StepsToAnotherFileOfTheFolder)
{
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    Edit();
    prompts.answers = {Answer::No};
    ASSERT_TRUE(doc.LoadFromList(Path("b.png")));
    EXPECT_EQ(prompts.questions, std::vector<std::string>{std::string("Save Changes To : \n") + Path("a.jpg")});
    EXPECT_EQ(doc.GetImage()->GetWidth(), 20);
    EXPECT_EQ(doc.GetUndo().Count(), 0);
    EXPECT_EQ(state.m_strCurrentPath, Path("b.png"));
    EXPECT_EQ(doc.m_nCurrentFile, 1);
    EXPECT_EQ(doc.title, "b.png");
    EXPECT_EQ(doc.recorded.back(), Path("b.png"));
}

TEST_F(CPixoroDocModelTest, CancelAtTheStepPromptKeepsImageAndCount)
{
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    Edit();
    Edit();
    prompts.answers = {Answer::Cancel};
    EXPECT_FALSE(doc.LoadFromList(Path("b.png")));
    EXPECT_EQ(doc.GetUndo().Count(), 2);
    EXPECT_EQ(doc.GetImage()->GetWidth(), 40);
    EXPECT_EQ(state.m_strCurrentPath, Path("a.jpg"));
}

TEST_F(CPixoroDocModelTest, YesThenCancellingTheOptionsKeepsTheDocumentAndItsEdits)
{
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    Edit();
    prompts.answers = {Answer::Yes};
    prompts.jpegOk = false;
    EXPECT_FALSE(doc.LoadFromList(Path("b.png")));
    EXPECT_EQ(doc.GetUndo().Count(), 1);
    EXPECT_EQ(doc.GetImage()->GetWidth(), 40);
    EXPECT_TRUE(doc.GetImage()->IsGrayScale());
    prompts.answers = {Answer::Yes};
    EXPECT_FALSE(doc.QueryClose()) << "the close stops too";
    EXPECT_EQ(doc.GetUndo().Count(), 1);
}

TEST_F(CPixoroDocModelTest, YesAtTheStepPromptSavesThenSteps)
{
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    Edit();
    prompts.answers = {Answer::Yes};
    ASSERT_TRUE(doc.LoadFromList(Path("b.png")));
    EXPECT_EQ(state.m_strCurrentPath, Path("b.png"));
    EXPECT_EQ(doc.m_nCurrentFile, 1);
    CLfImage saved(Path("a.jpg").c_str(), lfimg::kTypeJPG);
    EXPECT_TRUE(saved.IsGrayScale()) << "the edit reached the file";
}

TEST_F(CPixoroDocModelTest, AFailedStepKeepsThePathTitleAndImage)
{
    lftest::WriteText(dir / "c.jpg", "broken");
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    struct Case {
        const char* name;
        const char* message;
        Icon icon;
    };
    const Case cases[] = {
        {"c.jpg", "ERROR: It is not a valid PIXORO File.", Icon::Error},
        {"gone.jpg", nullptr, Icon::Information},
        {"notes.txt", "", Icon::None},
    };
    for (const Case& c : cases) {
        prompts.messages.clear();
        EXPECT_FALSE(doc.LoadFromList(Path(c.name))) << c.name;
        EXPECT_EQ(state.m_strCurrentPath, Path("a.jpg")) << c.name;
        EXPECT_EQ(doc.title, "a.jpg") << c.name;
        EXPECT_EQ(doc.GetImage()->GetWidth(), 40) << c.name;
        if (c.message && *c.message) {
            ASSERT_EQ(prompts.messages.size(), 1u) << c.name;
            EXPECT_EQ(prompts.messages[0].first, c.message);
            EXPECT_EQ(prompts.messages[0].second, c.icon);
        } else if (c.message) {
            EXPECT_TRUE(prompts.messages.empty()) << c.name;
        } else {
            ASSERT_EQ(prompts.messages.size(), 1u) << c.name;
            EXPECT_EQ(prompts.messages[0].second, c.icon);
        }
    }
}

// A damaged PNG is told with what is wrong in it, on the open road and the list road.
TEST_F(CPixoroDocModelTest, ADamagedPngIsToldWithItsReason)
{
    std::vector<uint8_t> damaged = lftest::MakePng(1, 1, 8, 0, {{7}});
    damaged[32] ^= 0xFF;  // the header chunk's checksum
    lftest::WriteBytes(dir / "damaged.png", damaged);
    const std::string reason = "\nPNG file cannot be read: IHDR: CRC error";
    {
        RecordingDoc fresh(state, prompts);
        EXPECT_FALSE(fresh.OpenDocument(Path("damaged.png")));
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].first, estr::kNotValidOnOpen + reason);
        EXPECT_EQ(prompts.messages[0].second, Icon::None);
    }
    prompts.messages.clear();
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    EXPECT_FALSE(doc.LoadFromList(Path("damaged.png")));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].first, estr::kNotValidOnStep + reason);
    EXPECT_EQ(prompts.messages[0].second, Icon::Error);
    EXPECT_EQ(doc.GetImage()->GetWidth(), 40);
}

// A TIFF page past the ceiling of decoding work may be valid: the editor says why it is
// not shown rather than only that the file is not valid.
TEST_F(CPixoroDocModelTest, ATiffPageTooCostlyToDecodeIsToldWithItsReason)
{
    lftest::WriteBytes(dir / "heavy.tif", lftest::SharedStripsPage(COMPRESSION_LERC, 64, 4096, 65535));
    RecordingDoc fresh(state, prompts);
    EXPECT_FALSE(fresh.OpenDocument(Path("heavy.tif")));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].first.rfind(estr::kNotValidOnOpen + std::string("\n") + lftiff::kTooMuchWork, 0), 0u)
        << prompts.messages[0].first;
}

TEST_F(CPixoroDocModelTest, SteppingPassesADamagedOrVanishedFileWithOneMessage)
{
    // a.jpg, b.png, c.jpg (damaged), d.jpg (vanishes), e.png: from e.png back to b.png.
    lftest::WriteText(dir / "c.jpg", "broken");
    Write("d.jpg", lfimg::kTypeJPG, 12, 12);
    Write("e.png", lfimg::kTypePNG, 30, 30);
    ASSERT_TRUE(doc.OpenDocument(Path("e.png")));
    ASSERT_EQ(doc.m_nCurrentFile, 4);
    fs::remove(dir / "d.jpg");

    EXPECT_FALSE(doc.StepToFile(3));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].second, Icon::Information);
    EXPECT_EQ(doc.m_nCurrentFile, 3) << "the next step goes on from the vanished file";
    EXPECT_FALSE(doc.StepToFile(2));
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].first, "ERROR: It is not a valid PIXORO File.");
    EXPECT_EQ(doc.m_nCurrentFile, 2);
    // The picture shown, its path and title stay those of the last good file meanwhile.
    EXPECT_EQ(doc.GetImage()->GetWidth(), 30);
    EXPECT_EQ(state.m_strCurrentPath, Path("e.png"));
    EXPECT_EQ(doc.title, "e.png");

    ASSERT_TRUE(doc.StepToFile(1));
    EXPECT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(doc.GetImage()->GetWidth(), 20);
    EXPECT_EQ(state.m_strCurrentPath, Path("b.png"));
    EXPECT_EQ(doc.m_nCurrentFile, 1);
}

TEST_F(CPixoroDocModelTest, CancellingTheStepPromptKeepsTheStepPlace)
{
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    Edit();
    prompts.answers = {Answer::Cancel};
    EXPECT_FALSE(doc.StepToFile(1));
    EXPECT_EQ(doc.m_nCurrentFile, 0);
    EXPECT_EQ(doc.GetUndo().Count(), 1);
}

TEST_F(CPixoroDocModelTest, EveryRoadToASaveTurnsToSaveAsForAReadOnlyPhoto)
{
    struct Road {
        const char* name;
        std::function<bool(RecordingDoc&, lftest::ScriptedPrompts&)> save;
    };
    const Road roads[] = {
        {"close prompt", [](RecordingDoc& d, lftest::ScriptedPrompts& p) {
             p.answers = {Answer::Yes};
             return d.QueryClose();
         }},
        {"main window's close prompt", [](RecordingDoc& d, lftest::ScriptedPrompts& p) {
             p.answers = {Answer::Yes};
             return d.QueryFrameClose();
         }},
        {"step prompt", [](RecordingDoc& d, lftest::ScriptedPrompts& p) {
             p.answers = {Answer::Yes};
             return d.StepToFile(1);
         }},
        {"toolbar save", [](RecordingDoc& d, lftest::ScriptedPrompts&) { return d.DoSave(d.pathName, true); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const std::string photo = Write("photo.jpg", lfimg::kTypeJPG, 40, 30);
        fs::permissions(photo, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const auto before = lftest::ReadBytes(photo);
        prompts = lftest::ScriptedPrompts();
        RecordingDoc roadDoc{state, prompts};
        ASSERT_TRUE(roadDoc.OpenDocument(photo));
        roadDoc.pathName = photo;
        roadDoc.SubmitUndo();
        roadDoc.GetImage()->GrayScale();

        // The file dialog is cancelled: nothing is written, the edits stay.
        EXPECT_FALSE(road.save(roadDoc, prompts));
        ASSERT_EQ(prompts.proposedNames.size(), 1u) << "Save As was not offered";
        EXPECT_EQ(prompts.proposedNames[0], Path("photo copy.jpg"));
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].first,
                  "' " + photo + " '\n Is read-only: it stays as it is. Save the changes under another name.");
        EXPECT_EQ(prompts.jpegNamePending, std::vector<bool>{true});
        EXPECT_EQ(lftest::ReadBytes(photo), before);
        EXPECT_EQ(fs::status(photo).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(roadDoc.GetUndo().Count(), 1);

        // Another name chosen: the copy holds the edit, the read-only photo is untouched.
        prompts.saveName = Path("photo copy.jpg");
        road.save(roadDoc, prompts);
        EXPECT_EQ(lftest::ReadBytes(photo), before);
        ASSERT_TRUE(fs::exists(dir / "photo copy.jpg"));
        EXPECT_TRUE(CLfImage(Path("photo copy.jpg").c_str(), lfimg::kTypeJPG).IsGrayScale());
        fs::remove(dir / "photo copy.jpg");
        fs::permissions(photo, fs::perms::owner_all);
        fs::remove(photo);
    }
}

// A camera's read-only IMG_0003.JPG in a folder the user may write: Save As and Save say
// it is read-only and propose a name that is plainly another file, keeping the
// extension's capitals, past copies already there in any letter case.
TEST_F(CPixoroDocModelTest, AReadOnlyPhotoIsToldAndOfferedAsAPlainCopy)
{
    const std::string photo = Write("IMG_0003.JPG", lfimg::kTypeJPG, 40, 30);
    fs::permissions(photo, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto before = lftest::ReadBytes(photo);
    struct Case {
        const char* taken;  // a copy already in the folder, or none
        const char* proposed;
    };
    const Case cases[] = {
        {nullptr, "IMG_0003 copy.JPG"},
        {"IMG_0003 copy.JPG", "IMG_0003 copy 2.JPG"},
        {"img_0003 COPY.jpg", "IMG_0003 copy 2.JPG"},
    };
    for (const bool saveAs : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(saveAs ? "Save As, " : "Save, ") + (c.taken ? c.taken : "no copy"));
            if (c.taken)
                lftest::WriteText(dir / c.taken, "someone's copy");
            prompts = lftest::ScriptedPrompts();
            RecordingDoc fresh(state, prompts);
            ASSERT_TRUE(fresh.OpenDocument(photo));
            fresh.pathName = photo;
            EXPECT_FALSE(fresh.DoSave(saveAs ? std::string() : photo, true));
            ASSERT_EQ(prompts.proposedNames.size(), 1u);
            EXPECT_EQ(prompts.proposedNames[0], Path(c.proposed));
            EXPECT_EQ(prompts.proposedTypes[0], int(lfimg::kTypeJPG));
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_NE(prompts.messages[0].first.find("Is read-only"), std::string::npos);
            EXPECT_EQ(prompts.messages[0].second, Icon::Information);
            if (c.taken)
                fs::remove(dir / c.taken);
        }
    }
    EXPECT_EQ(lftest::ReadBytes(photo), before);
}

// A name that differs from a file of the folder only in letter case is asked about, No
// the default: No goes back to the dialog; Yes writes the second file beside it.
TEST_F(CPixoroDocModelTest, ANameDifferingOnlyInLetterCaseIsAskedAbout)
{
    const std::string photo = Write("IMG_0003.JPG", lfimg::kTypeJPG, 40, 30);
    fs::permissions(photo, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto before = lftest::ReadBytes(photo);
    ASSERT_TRUE(doc.OpenDocument(photo));
    doc.pathName = photo;
    Edit();

    // Enter on the name with its extension in small letters, then No, then Cancel.
    prompts.saveNames = {Path("IMG_0003.jpg")};
    prompts.yesNo = {false};
    EXPECT_FALSE(doc.DoSave(photo, true));
    ASSERT_EQ(prompts.yesNoQuestions.size(), 1u);
    EXPECT_EQ(prompts.yesNoQuestions[0], "' " + Path("IMG_0003.jpg") +
                                             " '\n Differs only in letter case from ' IMG_0003.JPG ', which is "
                                             "already in that folder.\n\nSave a second file beside it?");
    ASSERT_EQ(prompts.proposedNames.size(), 2u) << "No goes back to the dialog";
    EXPECT_EQ(prompts.proposedNames[1], Path("IMG_0003.jpg"));
    EXPECT_FALSE(fs::exists(dir / "IMG_0003.jpg"));
    EXPECT_EQ(doc.GetUndo().Count(), 1);

    prompts.saveNames = {Path("IMG_0003.jpg")};
    prompts.yesNo = {true};
    ASSERT_TRUE(doc.DoSave(photo, true));
    EXPECT_TRUE(CLfImage(Path("IMG_0003.jpg").c_str(), lfimg::kTypeJPG).IsGrayScale());
    EXPECT_EQ(lftest::ReadBytes(photo), before);

    // The open file's own name, as the dialog asked about replacing it: no more question.
    const std::string writable = Write("DSC_0001.JPG", lfimg::kTypeJPG, 40, 30);
    prompts = lftest::ScriptedPrompts();
    ASSERT_TRUE(doc.OpenDocument(writable));
    doc.pathName = writable;
    prompts.saveName = writable;
    EXPECT_TRUE(doc.DoSave("", true));
    EXPECT_TRUE(prompts.yesNoQuestions.empty());
}

// A name typed without an extension gets the chosen row's; when that name exists it is
// asked about, as the dialog asked only about the name typed.
TEST_F(CPixoroDocModelTest, ANameCompletedWithTheRowsExtensionIsAskedAboutWhenItExists)
{
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    doc.pathName = Path("a.jpg");
    Edit();
    const auto before = lftest::ReadBytes(Path("b.png"));
    prompts.chosenType = lfimg::kTypePNG;
    prompts.saveNames = {Path("b")};
    prompts.yesNo = {false};
    EXPECT_FALSE(doc.DoSave("", true));
    ASSERT_EQ(prompts.yesNoQuestions.size(), 1u);
    EXPECT_EQ(prompts.yesNoQuestions[0], "' " + Path("b.png") + " '\n Already exists. Replace it?");
    ASSERT_EQ(prompts.proposedNames.size(), 2u);
    EXPECT_EQ(prompts.proposedNames[1], Path("b.png"));
    EXPECT_EQ(lftest::ReadBytes(Path("b.png")), before);

    // A name with a dot of its own gets the row's extension after it, in the row's format.
    prompts.saveNames = {Path("trip.v2")};
    ASSERT_TRUE(doc.DoSave("", true));
    const CLfImage written(Path("trip.v2.png").c_str(), lfimg::kTypeUnknown);
    ASSERT_TRUE(written.IsValid());
    EXPECT_EQ(written.GetType(), uint32_t(lfimg::kTypePNG));
}

TEST_F(CPixoroDocModelTest, SavingALinkedPhotoWritesItsTargetAndKeepsTheLink)
{
    fs::create_directory(dir / "photos");
    const std::string target = Write("photos/real.jpg", lfimg::kTypeJPG, 40, 30);
    fs::create_symlink(target, dir / "link.jpg");
    ASSERT_TRUE(doc.OpenDocument(Path("link.jpg")));
    Edit();
    prompts.answers = {Answer::Yes};
    ASSERT_TRUE(doc.QueryClose());
    EXPECT_TRUE(fs::is_symlink(dir / "link.jpg")) << "the link stays";
    EXPECT_EQ(fs::read_symlink(dir / "link.jpg"), target);
    EXPECT_TRUE(CLfImage(target.c_str(), lfimg::kTypeJPG).IsGrayScale()) << "the target holds the edit";
    EXPECT_TRUE(prompts.proposedNames.empty()) << "a writable target is saved in place";
}

TEST(CPixoroDocModelWritable, TheModeDecidesForEveryUserIncludingTheSuperuser)
{
    lftest::TempDir dir;
    const std::string file = (dir / "f.jpg").string();
    lftest::WriteText(file, "x");
    EXPECT_TRUE(CPixoroDocModel::UserMayReplace(file));
    EXPECT_TRUE(CPixoroDocModel::UserMayReplace((dir / "new.jpg").string())) << "a new file";
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(CPixoroDocModel::UserMayReplace(file));
    // Through a link the file it points to decides.
    fs::create_symlink(file, dir / "link.jpg");
    EXPECT_FALSE(CPixoroDocModel::UserMayReplace((dir / "link.jpg").string()));
    fs::permissions(file, fs::perms::owner_all);
    EXPECT_TRUE(CPixoroDocModel::UserMayReplace((dir / "link.jpg").string()));
}

TEST_F(CPixoroDocModelTest, ClosePromptsOnlyWithEdits)
{
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    EXPECT_TRUE(doc.QueryClose());
    EXPECT_TRUE(prompts.questions.empty());
    Edit();
    prompts.answers = {Answer::Cancel, Answer::No};
    EXPECT_FALSE(doc.QueryClose());
    EXPECT_EQ(doc.GetUndo().Count(), 1);
    EXPECT_TRUE(doc.QueryClose());
    doc.CloseDocument();
    EXPECT_EQ(doc.GetUndo().Count(), 0);
    EXPECT_EQ(doc.GetFiles().Count(), 0);
}

TEST_F(CPixoroDocModelTest, UndoAndRedoSwapImagesAndTellTheViews)
{
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    EXPECT_FALSE(doc.UndoEdit());
    Edit();
    doc.hints.clear();
    ASSERT_TRUE(doc.UndoEdit());
    EXPECT_FALSE(doc.GetImage()->IsGrayScale());
    ASSERT_TRUE(doc.RedoEdit());
    EXPECT_TRUE(doc.GetImage()->IsGrayScale());
    EXPECT_FALSE(doc.RedoEdit());
    EXPECT_EQ(doc.hints, (std::vector<int>{CPixoroDocModel::kHintNewImage, CPixoroDocModel::kHintNewImage}));
}

TEST_F(CPixoroDocModelTest, StatusTexts)
{
    EXPECT_FALSE(doc.GetStatusTexts());
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    const auto texts = doc.GetStatusTexts();
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->title, "Lanternfolio Photo Editor [ a.jpg ]");
    EXPECT_EQ(texts->imageSize, "Image Size : 40w x 30h ");
    char expected[64];
    std::snprintf(expected, sizeof expected, " File Size : %5.2f KB", fs::file_size(dir / "a.jpg") / 1024.0);
    EXPECT_EQ(texts->fileSize, expected);
    EXPECT_EQ(CPixoroDocModel::FileSizeText(0), " File Size :  0.00 KB");
    EXPECT_EQ(CPixoroDocModel::ZoomText(0.25), "  25%");
    EXPECT_EQ(CPixoroDocModel::ZoomText(1.0), " 100%");
}

}  // namespace

// A photo the editor cannot hold whole is not blamed on the file: the message gives its
// size and the limit, on the open road and when stepping to it.
TEST_F(CPixoroDocModelTest, APhotoOverTheSizeGateIsSaidToBeTooLarge)
{
    const std::string large = Path("large.jpg");
    fs::copy_file(std::string(LF_TEST_DATA_DIR) + "/image/jpeg/photo_12000x8000.jpg", large);
    const std::string expected = pixoro::TooLargeToOpenText(12000, 8000);
    EXPECT_NE(expected.find("12000 x 8000 pixels"), std::string::npos) << expected;
    EXPECT_NE(expected.find("256,000,000 bytes"), std::string::npos) << expected;
    EXPECT_EQ(expected.find("PIXORO"), std::string::npos) << expected;
    {
        RecordingDoc fresh(state, prompts);
        EXPECT_FALSE(fresh.OpenDocument(large));
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].first, expected);
    }
    prompts.messages.clear();
    ASSERT_TRUE(doc.OpenDocument(Path("a.jpg")));
    EXPECT_FALSE(doc.LoadFromList(large));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].first, expected);
    EXPECT_EQ(prompts.messages[0].second, Icon::Error);
    EXPECT_EQ(doc.GetImage()->GetWidth(), 40) << "the picture shown stays";
}

TEST_F(CPixoroDocModelTest, ADrawingCutShortIsToldOnceAndAWholeOneIsNot)
{
    // Two polylines across a 4000 x 4000 page with a 40-pixel dashed pen take more work
    // than a picture is given: the drawing opens as far as it was drawn, with one
    // message naming the file. A drawing of dotted lines drawn whole opens without one.
    const std::string cut = Path("wide.emf");
    lftest::WriteBytes(cut, lftest::ScatteredPolylinesEmf(4000, 2, 200, 40, {30, 20}, true));
    const std::string whole = Path("lines.emf");
    lftest::WriteBytes(whole, lftest::StyledLinesEmf(800, 500, 300, 2, 3, true));

    ASSERT_TRUE(doc.OpenDocument(whole));
    EXPECT_TRUE(prompts.messages.empty());
    ASSERT_TRUE(doc.LoadFromList(cut));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].first, pixoro::DrawingCutText("wide.emf"));
    EXPECT_EQ(prompts.messages[0].second, Icon::Information);
    EXPECT_NE(prompts.messages[0].first.find("not drawn to its end"), std::string::npos);
    EXPECT_EQ(doc.GetImage()->GetWidth(), 4000) << "what was drawn is shown";
    EXPECT_TRUE(doc.GetStatusTexts().has_value());
    EXPECT_EQ(prompts.messages.size(), 1u) << "told once";

    prompts.messages.clear();
    RecordingDoc fresh(state, prompts);
    ASSERT_TRUE(fresh.OpenDocument(cut));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].first, pixoro::DrawingCutText("wide.emf"));
}

// Save and Save As keep what the camera wrote. A phone's photo stored sideways
// (Orientation 6) opens upright and is saved upright with Orientation 1, without the
// camera's sideways thumbnail; a turn in the editor then acts on what the user sees.
TEST_F(CPixoroDocModelTest, SavesKeepTheCameraDataAndTheirOrientationRight)
{
    const std::string photo = Path("camera.jpg");
    ASSERT_TRUE(lftest::WriteCameraJpeg(photo, 64, 48, 6));
    ASSERT_TRUE(doc.OpenDocument(photo));
    EXPECT_EQ(doc.GetImage()->GetWidth(), 48);
    EXPECT_EQ(doc.GetImage()->GetHeight(), 64);
    ASSERT_TRUE(doc.DoSave(photo, false));  // a plain save
    {
        const lftest::ExifFields fields = lftest::ExifFieldsOfFile(photo);
        EXPECT_EQ(fields.Text(0x010F), "Lanterncam");
        EXPECT_EQ(fields.Text(0x9003), "2023:06:01 12:34:56");
        EXPECT_EQ(fields.Number(0x0112), 1u);
        EXPECT_EQ(fields.Number(0xA002), 48u);
        EXPECT_EQ(fields.Number(0xA003), 64u);
        EXPECT_EQ(fields.NextDirectory(), 0u) << "the thumbnail showed the stored rows";
    }
    doc.SubmitUndo();
    ASSERT_TRUE(doc.GetImage()->RotateRight());
    prompts.saveName = Path("turned.jpg");
    ASSERT_TRUE(doc.DoSave("", true));  // Save As
    const lftest::ExifFields fields = lftest::ExifFieldsOfFile(Path("turned.jpg"));
    EXPECT_EQ(fields.Text(0x010F), "Lanterncam");
    EXPECT_EQ(fields.Number(0x0112), 1u);
    EXPECT_EQ(fields.Number(0xA002), 64u);
    EXPECT_EQ(fields.Number(0xA003), 48u);
    EXPECT_EQ(fields.NextDirectory(), 0u);
    EXPECT_EQ(lftest::ExifFieldsOfFile(photo).Number(0xA002), 48u) << "the first file is untouched";
}

// Save As into another format takes the colour profile along (a PNG's iCCP chunk, a
// TIFF's profile tag, a JPEG's APP2 segments), so the picture's colours read the same.
TEST_F(CPixoroDocModelTest, SaveAsTakesTheColourProfileIntoAnotherFormat)
{
    const std::vector<uint8_t> adobe = lftest::ReadBytes("/usr/share/color/icc/ghostscript/a98.icc");
    ASSERT_FALSE(adobe.empty()) << "an ICC profile from the system";
    auto picture = lftest::MakePicture(40, 30, 24);
    picture->info.colourProfile = std::make_shared<const CLfColourProfile>(adobe);
    ASSERT_TRUE(picture->Save(Path("adobe.jpg").c_str(), lfimg::kTypeJPG));
    ASSERT_TRUE(doc.OpenDocument(Path("adobe.jpg")));
    for (const char* name : {"adobe.png", "adobe.tif", "again.jpg"}) {
        SCOPED_TRACE(name);
        prompts.saveName = Path(name);
        ASSERT_TRUE(doc.DoSave("", true));
        CLfImage written;
        ASSERT_TRUE(written.Load(Path(name).c_str()));
        ASSERT_NE(written.info.colourProfile, nullptr);
        EXPECT_EQ(written.info.colourProfile->Bytes(), adobe);
        ASSERT_TRUE(doc.OpenDocument(Path(name)));  // the next Save As starts from this format
    }
}

// A PNG stored sideways (its camera block says Orientation 6) opens upright, as a JPEG
// does, and Save and Save As write it upright with Orientation 1, in PNG and in JPEG;
// mirrored, it still says 1.
TEST_F(CPixoroDocModelTest, APngStoredSidewaysOpensAndSavesUpright)
{
    const std::string sideways = Path("sideways.png");
    ASSERT_TRUE(lftest::WriteCameraPng(sideways, 40, 70, 6));
    const auto orientationOf = [](const std::string& path) {
        const std::vector<uint8_t> bytes = lftest::ReadBytes(path);
        if (path.ends_with(".jpg")) return lftest::ExifFields(lftest::ExifBodyOf(bytes)).Number(0x0112);
        std::vector<uint8_t> body{'E', 'x', 'i', 'f', 0, 0};
        for (size_t at = 8; at + 12 <= bytes.size();) {
            const size_t length = size_t(bytes[at]) << 24 | size_t(bytes[at + 1]) << 16 | size_t(bytes[at + 2]) << 8 |
                                  bytes[at + 3];
            if (std::string(bytes.begin() + long(at + 4), bytes.begin() + long(at + 8)) == "eXIf")
                body.insert(body.end(), bytes.begin() + long(at + 8), bytes.begin() + long(at + 8 + length));
            at += 12 + length;
        }
        return lftest::ExifFields(body).Number(0x0112);
    };
    ASSERT_TRUE(doc.OpenDocument(sideways));
    EXPECT_EQ(doc.GetImage()->GetWidth(), 70);
    EXPECT_EQ(doc.GetImage()->GetHeight(), 40);
    // The upright top row is the stored left column, read from the bottom up.
    EXPECT_EQ(doc.GetImage()->GetPixelColor(0, 39).rgbGreen, 0);
    EXPECT_EQ(doc.GetImage()->GetPixelColor(69, 39).rgbGreen, 69 * 255 / 70);
    for (const char* name : {"upright.png", "upright.jpg"}) {
        SCOPED_TRACE(name);
        prompts.saveName = Path(name);
        ASSERT_TRUE(doc.DoSave("", true));
        EXPECT_EQ(orientationOf(Path(name)), 1u);
        CLfImage written;
        ASSERT_TRUE(written.Load(Path(name).c_str()));
        EXPECT_EQ(written.GetWidth(), 70);
        EXPECT_EQ(written.GetHeight(), 40);
        EXPECT_NEAR(written.GetPixelColor(0, 39).rgbGreen, 0, 6);
        EXPECT_NEAR(written.GetPixelColor(69, 39).rgbGreen, 69 * 255 / 70, 6);
        ASSERT_TRUE(doc.OpenDocument(sideways));
    }
    ASSERT_TRUE(doc.DoSave(sideways, false));  // a plain save over the file
    EXPECT_EQ(orientationOf(sideways), 1u);
    ASSERT_TRUE(doc.OpenDocument(sideways));
    EXPECT_EQ(doc.GetImage()->GetWidth(), 70) << "saved upright, it opens as it did";
    doc.SubmitUndo();
    ASSERT_TRUE(doc.GetImage()->Mirror());
    prompts.saveName = Path("mirrored.png");
    ASSERT_TRUE(doc.DoSave("", true));
    EXPECT_EQ(orientationOf(Path("mirrored.png")), 1u);
}

// Rotate Right then Rotate Left, then Save, writes the file a plain save writes, and
// Undo of the two turns does too.
TEST_F(CPixoroDocModelTest, TurningRightThenLeftSavesAsAPlainSave)
{
    for (const uint16_t orientation : {uint16_t(1), uint16_t(6)}) {
        SCOPED_TRACE(orientation);
        const std::string original = Path("phone" + std::to_string(orientation) + ".jpg");
        ASSERT_TRUE(lftest::WriteCameraJpeg(original, 64, 48, orientation));
        std::vector<std::vector<uint8_t>> saved;
        for (const char* road : {"plain", "turned", "undone"}) {
            const std::string copy = Path(std::string(road) + std::to_string(orientation) + ".jpg");
            std::filesystem::copy_file(original, copy);
            ASSERT_TRUE(doc.OpenDocument(copy));
            if (std::string(road) != "plain") {
                doc.SubmitUndo();
                ASSERT_TRUE(doc.GetImage()->RotateRight());
                doc.SubmitUndo();
                ASSERT_TRUE(doc.GetImage()->RotateLeft());
                if (std::string(road) == "undone") {
                    ASSERT_TRUE(doc.UndoEdit());
                    ASSERT_TRUE(doc.UndoEdit());
                }
            }
            ASSERT_TRUE(doc.DoSave(copy, false));
            saved.push_back(lftest::ReadBytes(copy));
            EXPECT_EQ(lftest::ExifFieldsOfFile(copy).Number(0x0112), 1u) << road;
        }
        EXPECT_TRUE(saved[0] == saved[1]);
        EXPECT_TRUE(saved[0] == saved[2]);
    }
}

// A plain save and a Save As after a turn keep the XMP, the IPTC keywords and the
// colour profile; the APP13 thumbnail, which shows the picture as it was read, goes once
// the picture was turned (by the user, or upright at load for a photo stored sideways),
// and the XMP then no longer asks for a turn.
TEST_F(CPixoroDocModelTest, SavesKeepXmpIptcAndTheColourProfile)
{
    const std::string thumbnail{'8', 'B', 'I', 'M', 0x04, 0x0C};
    auto expectKept = [&](const std::string& path, bool withThumbnail) {
        const lftest::SideData side = lftest::SideDataOf(lftest::FileBytes(path));
        EXPECT_NE(side.xmp.find(lftest::kTestXmpCreator), std::string::npos);
        EXPECT_NE(side.xmp.find("tiff:Orientation=\"1\""), std::string::npos);
        EXPECT_TRUE(side.HasKeyword());
        ASSERT_FALSE(side.app13.empty());
        EXPECT_EQ(side.Contains(side.app13.at(0), thumbnail), withThumbnail);
        EXPECT_EQ(side.icc, lftest::TestProfile());
    };
    const std::string photo = Path("described.jpg");
    ASSERT_TRUE(lftest::WriteCameraJpeg(photo, 64, 48, 1, true));
    ASSERT_TRUE(doc.OpenDocument(photo));
    ASSERT_TRUE(doc.DoSave(photo, false));
    expectKept(photo, true);
    doc.SubmitUndo();
    ASSERT_TRUE(doc.GetImage()->RotateRight());
    prompts.saveName = Path("upright.jpg");
    ASSERT_TRUE(doc.DoSave("", true));
    expectKept(Path("upright.jpg"), false);

    const std::string sideways = Path("sideways.jpg");
    ASSERT_TRUE(lftest::WriteCameraJpeg(sideways, 64, 48, 6, true));
    ASSERT_TRUE(doc.OpenDocument(sideways));
    ASSERT_TRUE(doc.DoSave(sideways, false));
    expectKept(sideways, false);
}

// A plain save of a transparent PNG writes back every pixel and its opacity, as an
// independent reader sees them: a palette whose clear entry has the colour of an opaque
// one (the opaque ones stay opaque), and grey with alpha whose background is the
// drawing's own colour (it does not become a flat square).
TEST_F(CPixoroDocModelTest, APlainSaveKeepsEveryKindOfPngTransparency)
{
    // Entry 0 black and clear, entry 1 black and opaque, entry 2 red: a bar of each.
    CLfImage twins(6, 3, 8, lfimg::kTypePNG);
    twins.SetPaletteColor(0, 0, 0, 0);
    twins.SetPaletteColor(1, 0, 0, 0);
    twins.SetPaletteColor(2, 255, 0, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            twins.SetPixelIndex(x, y, static_cast<uint8_t>(x / 2));
    twins.info.transIndex = 0;
    ASSERT_TRUE(twins.Save(Path("twins.png").c_str(), lfimg::kTypePNG));
    fs::copy_file(lftest::Corpus("pngsuite/png/basn4a08.png"), Path("grey-alpha.png"));
    fs::copy_file(lftest::Corpus("pngsuite/png/tbrn2c08.png"), Path("rgb-key.png"));
    for (const char* name : {"twins.png", "grey-alpha.png", "rgb-key.png"}) {
        SCOPED_TRACE(name);
        const std::string path = Path(name);
        const lftest::Bytes before = lftest::MagickRgba(path);
        ASSERT_FALSE(before.empty());
        RecordingDoc fresh(state, prompts);
        ASSERT_TRUE(fresh.OpenDocument(path));
        ASSERT_TRUE(fresh.DoSave(path, false));
        EXPECT_EQ(lftest::MagickRgba(path), before);
    }
    EXPECT_TRUE(prompts.lossQuestions.empty()) << "nothing is lost, nothing asked";
}

// Ctrl+S over a JPEG writes back every item of side data it held (an XMP extension, the
// images after the first, a motion photo's video and other bytes after the picture) or
// asks first, naming what the edit would drop: a damaged camera block, those images or
// that video once the pixels changed. Nothing is written unanswered.
TEST_F(CPixoroDocModelTest, AJpegSaveWritesEveryItemOrAsksFirst)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> jpeg;
        bool crop;
        const char* told;  // null: saved without a question
    };
    const std::vector<uint8_t> embedded =
        lftest::WithEmbeddedImages(lftest::PlainJpeg(64, 48), {lftest::PlainJpeg(16, 12, 30)});
    const std::vector<uint8_t> damaged =
        lftest::WithSegments(lftest::PlainJpeg(64, 48), {lftest::MakeDamagedCameraExif(false, 1).App1()});
    const std::vector<uint8_t> segments = lftest::WithSegments(
        lftest::PlainJpeg(64, 48),
        {lftest::DuckySegment(), lftest::FlashPixSegment(), lftest::MetaSegment(), lftest::PrivateSegment()});
    const std::vector<uint8_t> credentials =
        lftest::WithSegments(lftest::PlainJpeg(64, 48), {lftest::CredentialsSegment(1), lftest::DuckySegment()});
    const std::vector<uint8_t> motion = lftest::MotionPhoto(lftest::PlainJpeg(64, 48), false);
    const std::vector<uint8_t> microVideo = lftest::MotionPhoto(lftest::PlainJpeg(64, 48), true);
    const std::vector<uint8_t> appended = lftest::Appended(lftest::PlainJpeg(64, 48), lftest::VideoBytes(700));
    const Case cases[] = {
        {"extended.jpg", lftest::ExtendedXmpJpeg(), true, nullptr},
        {"embedded.jpg", embedded, false, nullptr},
        {"embedded-cropped.jpg", embedded, true, "its embedded images would not be written"},
        {"damaged.jpg", damaged, false, nullptr},
        {"damaged-cropped.jpg", damaged, true, "its EXIF camera data would not be written"},
        {"segments.jpg", segments, false, nullptr},
        {"segments-cropped.jpg", segments, true, "its segments APP2 FPXR, APP5 would not be written"},
        {"credentials.jpg", credentials, false, "its segments APP11 JUMBF would not be written"},
        {"motion.jpg", motion, false, nullptr},
        {"micro-video.jpg", microVideo, false, nullptr},
        {"motion-cropped.jpg", motion, true, "its motion-photo video would not be written"},
        {"appended.jpg", appended, false, nullptr},
        {"appended-cropped.jpg", appended, true, "its data after the picture would not be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.jpeg.data()),
                                                    std::streamsize(c.jpeg.size()));
        prompts.lossQuestions.clear();
        RecordingDoc fresh(state, prompts);
        ASSERT_TRUE(fresh.OpenDocument(path));
        if (c.crop) {
            fresh.SubmitUndo();
            ASSERT_TRUE(fresh.GetImage()->Crop(0, 0, 40, 30));
        }
        const bool saved = fresh.DoSave(path, false);
        const std::vector<uint8_t> now = lftest::ReadBytes(path);
        if (c.told) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(prompts.lossQuestions.size(), 1u);
            EXPECT_NE(testing::PrintToString(prompts.lossQuestions).find(c.told), std::string::npos);
            EXPECT_TRUE(now == c.jpeg) << "nothing written without an answer";
            continue;
        }
        EXPECT_TRUE(saved);
        EXPECT_TRUE(prompts.lossQuestions.empty()) << testing::PrintToString(prompts.lossQuestions);
        EXPECT_EQ(lftest::UnnamedLosses(lftest::ItemsOf(c.jpeg), lftest::ItemsOf(now), ""), "");
        EXPECT_EQ(lftest::ItemsOf(now).NamedItems(), lftest::ItemsOf(c.jpeg).NamedItems());
        EXPECT_EQ(lftest::XmpExtensionsOf(now), lftest::XmpExtensionsOf(c.jpeg));
        EXPECT_EQ(lftest::EmbeddedImagesOf(now), lftest::EmbeddedImagesOf(c.jpeg));
        EXPECT_EQ(lftest::TrailerOf(now), lftest::TrailerOf(c.jpeg)) << "what followed the picture ends the file";
    }
}

// Where the written file would hold less than the one it replaces, the editor says what
// before anything is written: Cancel keeps the file byte for byte and the edits; Save As
// writes the picture whole under the other name and leaves the original.
TEST_F(CPixoroDocModelTest, ASaveThatWouldLoseSomethingAsksFirst)
{
    struct Case {
        fs::path source;
        const char* name;
        const char* told;
    };
    const fs::path tiffs = fs::path(LF_TEST_DATA_DIR) / "image" / "tiff";
    const Case cases[] = {
        {lftest::Corpus("generated/tiff/multipage_2.tif"), "pages.tif", "it has 2 pages"},
        {lftest::Corpus("generated/tiff/rgb_lzw.tif"), "lzw.tif", "its lossless pixels would be compressed lossily"},
        {lftest::Corpus("pngsuite/png/basn2c16.png"), "deep.png", "its 16 bits per channel would be cut to 8"},
        {tiffs / "grey16.tif", "grey16.tif", "its 16 bits per channel would be cut to 8"},
        {tiffs / "described.tif", "described.tif", "its XMP would not be written"},
        {lftest::Corpus("geotiff/geomatrix.tif"), "geomatrix.tif", "its tags ModelTransformation would not be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        fs::copy_file(c.source, path);
        const std::vector<uint8_t> original = lftest::ReadBytes(path);
        prompts.lossQuestions.clear();
        prompts.saveElsewhere.clear();
        RecordingDoc fresh(state, prompts);
        ASSERT_TRUE(fresh.OpenDocument(path));
        fresh.SubmitUndo();
        fresh.GetImage()->Negative();
        const CLfImage edited(*fresh.GetImage());

        // A TIFF is not saved in place: the file dialog comes first and the user picks the
        // same file there (the toolkit's own question about replacing it said nothing
        // about what would be lost).
        prompts.saveName = path;
        EXPECT_FALSE(fresh.DoSave(path, false));
        ASSERT_EQ(prompts.lossQuestions.size(), 1u);
        EXPECT_NE(prompts.lossQuestions[0].find(path), std::string::npos) << prompts.lossQuestions[0];
        EXPECT_NE(prompts.lossQuestions[0].find(c.told), std::string::npos) << prompts.lossQuestions[0];
        EXPECT_EQ(lftest::ReadBytes(path), original) << "nothing written without an answer";
        EXPECT_EQ(fresh.GetUndo().Count(), 1) << "the edits stay";

        // Save As chosen, then the same file again: asked again, still not written.
        prompts.saveElsewhere = {true, false};
        EXPECT_FALSE(fresh.DoSave(path, false)) << "the second answer was Cancel";
        EXPECT_EQ(prompts.lossQuestions.size(), 3u);
        EXPECT_EQ(lftest::ReadBytes(path), original);
        prompts.saveElsewhere = {true};
        const std::string other = Path(std::string("other-") + c.name);
        prompts.saveName = other;
        ASSERT_TRUE(fresh.DoSave(path, false));
        EXPECT_EQ(lftest::ReadBytes(path), original);
        const CLfImage written(other.c_str(), edited.GetType());
        ASSERT_TRUE(written.IsValid());
        EXPECT_EQ(written.GetWidth(), edited.GetWidth());
        EXPECT_EQ(written.GetHeight(), edited.GetHeight());
        EXPECT_LE(prompts.lossQuestions.size(), 4u) << "a new file replaces nothing: no more questions";
    }
}

// Save As in the loss question proposes a copy's name, not the file whose data the save
// would lose: Enter there writes the copy and asks nothing more.
TEST_F(CPixoroDocModelTest, TheLossQuestionsSaveAsProposesACopyNotTheSameFile)
{
    const std::string path = Path("grey16.tif");
    fs::copy_file(fs::path(LF_TEST_DATA_DIR) / "image" / "tiff" / "grey16.tif", path);
    const std::vector<uint8_t> original = lftest::ReadBytes(path);
    ASSERT_TRUE(doc.OpenDocument(path));
    Edit();
    prompts.saveElsewhere = {true};
    prompts.saveNames = {path, ""};  // the same file first; the second dialog is cancelled
    EXPECT_FALSE(doc.DoSave(path, false));
    ASSERT_EQ(prompts.proposedNames.size(), 2u);
    EXPECT_EQ(prompts.proposedNames[1], Path("grey16 copy.tif"));
    EXPECT_EQ(prompts.proposedTypes[1], int(lfimg::kTypeTIF));

    // Taken copy names are passed over; accepting the proposal writes it.
    lftest::WriteText(dir / "grey16 copy.tif", "someone's copy");
    prompts = lftest::ScriptedPrompts();
    prompts.saveElsewhere = {true};
    prompts.saveNames = {path, Path("grey16 copy 2.tif")};
    ASSERT_TRUE(doc.DoSave(path, false));
    ASSERT_EQ(prompts.proposedNames.size(), 2u);
    EXPECT_EQ(prompts.proposedNames[1], Path("grey16 copy 2.tif"));
    EXPECT_EQ(prompts.lossQuestions.size(), 1u);
    EXPECT_EQ(lftest::ReadBytes(path), original);
    EXPECT_EQ(lftest::ReadText(dir / "grey16 copy.tif"), "someone's copy");
    EXPECT_TRUE(CLfImage(Path("grey16 copy 2.tif").c_str(), lfimg::kTypeTIF).IsValid());
}

// A sprite BMP with an alpha mask (as ImageMagick writes one) keeps its clear pixels in the
// editor: Save As PNG writes them as Pillow reads the BMP, and a plain save over the BMP,
// which cannot hold them, first says that the transparency would be lost. GIFs whose
// transparent index is the size of their colour table, saved over themselves (the name
// chosen in the file dialog), stay clear where Pillow shows them clear, with nothing to
// ask.
TEST_F(CPixoroDocModelTest, ClearPixelsOfBmpsAndGifsSurviveTheirSaves)
{
    const fs::path data = fs::path(LF_TEST_DATA_DIR) / "image";
    const std::string bmp = Path("sprite.bmp");
    fs::copy_file(data / "bmp" / "sprite-v5.bmp", bmp);
    const CLfImage sprite((data / "bmp" / "sprite-pillow-rgba.png").c_str(), lfimg::kTypePNG);
    ASSERT_TRUE(sprite.IsValid());
    {
        RecordingDoc fresh(state, prompts);
        ASSERT_TRUE(fresh.OpenDocument(bmp));
        fresh.pathName = bmp;
        prompts.saveName = Path("sprite.png");
        ASSERT_TRUE(fresh.DoSave("", true));
        EXPECT_TRUE(lftest::SamePicture(CLfImage(Path("sprite.png").c_str(), lfimg::kTypePNG), sprite));
        EXPECT_TRUE(prompts.lossQuestions.empty());
    }
    {
        const std::vector<uint8_t> original = lftest::ReadBytes(bmp);
        RecordingDoc fresh(state, prompts);
        ASSERT_TRUE(fresh.OpenDocument(bmp));
        EXPECT_FALSE(fresh.DoSave(bmp, false)) << "the question was answered with Cancel";
        ASSERT_EQ(prompts.lossQuestions.size(), 1u);
        EXPECT_NE(prompts.lossQuestions[0].find("its transparency would be lost"), std::string::npos)
            << prompts.lossQuestions[0];
        EXPECT_EQ(lftest::ReadBytes(bmp), original);
    }
    prompts.lossQuestions.clear();
    for (const char* name : {"grip-2", "face-16"}) {
        SCOPED_TRACE(name);
        const std::string gif = Path(std::string(name) + ".gif");
        fs::copy_file(data / "gif" / (std::string(name) + ".gif"), gif);
        const CLfImage pillow((data / "gif" / (std::string(name) + "-pillow-rgba.png")).c_str(), lfimg::kTypePNG);
        RecordingDoc fresh(state, prompts);
        ASSERT_TRUE(fresh.OpenDocument(gif));
        prompts.saveName = gif;
        ASSERT_TRUE(fresh.DoSave(gif, false));
        EXPECT_TRUE(lftest::SamePicture(CLfImage(gif.c_str(), lfimg::kTypeGIF), pillow));
        EXPECT_TRUE(prompts.lossQuestions.empty());
    }
}

// Ctrl+S over a PNG writes back every chunk it held or asks first, naming by type those an
// edit would drop (a layered-drawing program's, unsafe to copy) and a damaged camera
// block once the pixels changed; chunks safe to copy follow an edit. A camera block's
// resolution stands in a file without pHYs. Nothing is written unanswered.
TEST_F(CPixoroDocModelTest, APngSaveWritesEveryChunkOrAsksFirst)
{
    using lftest::ChunkSpec;
    auto picture = [](const std::vector<ChunkSpec>& before, const std::vector<ChunkSpec>& after) {
        std::vector<std::vector<uint8_t>> rows(30, std::vector<uint8_t>(40 * 3));
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x)
                rows[y][x] = uint8_t(x * 3 + y * 7);
        std::vector<uint8_t> file = lftest::MakePng(40, 30, 8, 2, rows, before);
        file.resize(file.size() - 12);
        for (const ChunkSpec& c : after)
            lftest::PutChunk(file, c.type, c.data);
        lftest::PutChunk(file, "IEND", {});
        return file;
    };
    const ChunkSpec settings{"prVt", {'g', 'r', 'i', 'd'}};
    const ChunkSpec layers{"mkBS", {'l', 'a', 'y', 'e', 'r', 's'}};
    const ChunkSpec offset{"oFFs", {0, 0, 0, 10, 0, 0, 0, 20, 0}};
    const std::vector<uint8_t> damagedBody = lftest::MakeDamagedCameraExif(true, 1).Segment();
    const ChunkSpec damaged{"eXIf", std::vector<uint8_t>(damagedBody.begin() + 6, damagedBody.end())};
    lftest::ExifBuilder b(true);
    b.AddDirectory({b.Ascii(0x010F, "Lanterncam"), b.Rational(0x011A, 230, 1), b.Rational(0x011B, 230, 1),
                    b.Short(0x0128, 2)});
    const std::vector<uint8_t> dpiBody = b.Segment();
    const ChunkSpec resolution{"eXIf", std::vector<uint8_t>(dpiBody.begin() + 6, dpiBody.end())};
    struct Case {
        const char* name;
        std::vector<uint8_t> png;
        bool crop;
        const char* told;  // null: saved without a question
    };
    const Case cases[] = {
        {"drawing.png", picture({settings, layers, offset}, {{"prVW", {'v'}}}), false, nullptr},
        {"drawing-cropped.png", picture({settings, layers, offset}, {{"prVW", {'v'}}}), true,
         "its chunks mkBS, prVW would not be written"},
        {"safe-cropped.png", picture({settings, offset}, {}), true, nullptr},
        {"damaged.png", picture({damaged}, {}), false, nullptr},
        {"damaged-cropped.png", picture({damaged}, {}), true, "its EXIF camera data would not be written"},
        {"230dpi.png", picture({resolution}, {}), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        lftest::WriteBytes(path, c.png);
        prompts.lossQuestions.clear();
        RecordingDoc fresh(state, prompts);
        ASSERT_TRUE(fresh.OpenDocument(path));
        if (c.crop) {
            fresh.SubmitUndo();
            ASSERT_TRUE(fresh.GetImage()->Crop(0, 0, 20, 15));
        }
        const bool saved = fresh.DoSave(path, false);
        const std::vector<uint8_t> now = lftest::ReadBytes(path);
        if (c.told) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(prompts.lossQuestions.size(), 1u);
            EXPECT_NE(testing::PrintToString(prompts.lossQuestions).find(c.told), std::string::npos)
                << testing::PrintToString(prompts.lossQuestions);
            EXPECT_TRUE(now == c.png) << "nothing written without an answer";
            continue;
        }
        EXPECT_TRUE(saved);
        EXPECT_TRUE(prompts.lossQuestions.empty()) << testing::PrintToString(prompts.lossQuestions);
        // Every chunk of the original is in the written file, with the same data where it
        // may follow the save.
        const std::vector<lftest::PngChunk> before = lftest::PngChunkList(c.png);
        const std::vector<lftest::PngChunk> after = lftest::PngChunkList(now);
        for (const lftest::PngChunk& chunk : before) {
            if (chunk.type == "IDAT" || chunk.type == "IHDR" || chunk.type == "IEND")
                continue;
            const bool kept = std::any_of(after.begin(), after.end(), [&](const lftest::PngChunk& written) {
                return written.type == chunk.type && (chunk.type == "eXIf" || written.data == chunk.data);
            });
            EXPECT_TRUE(kept) << chunk.type;
        }
        const CLfImage back(path.c_str(), lfimg::kTypePNG);
        EXPECT_EQ(back.info.xDpi, std::string(c.name) == "230dpi.png" ? 230 : 96);
    }
}

// Saving a TIFF over itself, when its directory holds entries libtiff sets aside (a known
// tag of another type or count), writes each back with its own type, count and values without a
// question; one a classic file cannot hold (64-bit numbers) is named first, and nothing is
// written unanswered.
TEST_F(CPixoroDocModelTest, ATiffSavedInPlaceKeepsEveryEntryOrNamesIt)
{
    const lftest::HandEntry dngVersion{50706, 4, {0x01040000}};
    const lftest::HandEntry repeatDim{50713, 3, {2}};
    const lftest::HandEntry long8{65005, 16, {uint64_t(1) << 40}, false};
    struct Case {
        const char* name;
        bool big;  // a BigTIFF, which the editor saves as a classic file
        std::vector<lftest::HandEntry> entries;
        const char* told;  // null: saved without a question
    };
    const Case cases[] = {
        {"dng-tags.tif", false, {dngVersion, repeatDim}, nullptr},
        {"long8.tif", false, {dngVersion, long8}, "its tags tag 65005 would not be written"},
        {"big-long8.tif", true, {repeatDim, long8}, "its tags tag 65005 would not be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        const std::vector<uint8_t> file = lftest::HandMadePage(c.entries, c.big, false);
        lftest::WriteBytes(path, file);
        prompts.lossQuestions.clear();
        RecordingDoc fresh(state, prompts);
        ASSERT_TRUE(fresh.OpenDocument(path));
        // A TIFF is not saved in place: the file dialog comes first and the user picks the
        // same file.
        prompts.saveName = path;
        const bool saved = fresh.DoSave(path, false);
        const std::vector<uint8_t> now = lftest::ReadBytes(path);
        if (c.told) {
            EXPECT_FALSE(saved);
            ASSERT_EQ(prompts.lossQuestions.size(), 1u);
            EXPECT_NE(prompts.lossQuestions[0].find(c.told), std::string::npos) << prompts.lossQuestions[0];
            EXPECT_TRUE(now == file) << "nothing written without an answer";
            continue;
        }
        EXPECT_TRUE(saved);
        EXPECT_TRUE(prompts.lossQuestions.empty()) << testing::PrintToString(prompts.lossQuestions);
        const auto written = lftest::FirstDirectory(now);
        for (const lftest::HandEntry& e : c.entries) {
            ASSERT_TRUE(written.count(e.tag)) << e.tag;
            EXPECT_EQ(written.at(e.tag).type, e.type) << e.tag;
            EXPECT_EQ(written.at(e.tag).raw, lftest::StoredBytes(e, false)) << e.tag;
        }
    }
}

// Ctrl+S over a PNG writes its own background back, and what describes its samples only
// while it is true, never asking about it: a mirrored sBIT PNG keeps its sBIT, a
// greyscaled one goes without, and neither is asked about; no iDOT is written.
TEST_F(CPixoroDocModelTest, APngSaveKeepsItsBackgroundAndAsksNothingOfStaleChunks)
{
    std::vector<std::vector<uint8_t>> rows(16, std::vector<uint8_t>(24 * 3));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            rows[y][x] = uint8_t((x * 5 + y * 11) << 3);
    const std::vector<uint8_t> idot{0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0,
                                    0, 0x28, 0, 0, 0, 8, 0, 0, 0, 8, 0, 1, 0x63, 0xAB};
    const std::vector<uint8_t> narrow = lftest::MakePng(24, 16, 8, 2, rows, {{"sBIT", {5, 6, 5}}, {"iDOT", idot}});
    const std::vector<uint8_t> red = lftest::MakePng(24, 16, 8, 2, rows, {{"bKGD", {0, 255, 0, 0, 0, 0}}});
    struct Case {
        const char* name;
        const std::vector<uint8_t>& png;
        bool (*edit)(CLfImage&);  // null: saved as read
        std::vector<uint8_t> sbit, background;  // written; empty: none
    };
    const Case cases[] = {
        {"mirrored.png", narrow, [](CLfImage& p) { return p.Mirror(); }, {5, 6, 5}, {}},
        {"greyscaled.png", narrow, [](CLfImage& p) { return p.GrayScale(); }, {}, {}},
        {"red.png", red, nullptr, {}, {0, 255, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        lftest::WriteBytes(path, c.png);
        prompts.lossQuestions.clear();
        RecordingDoc fresh(state, prompts);
        ASSERT_TRUE(fresh.OpenDocument(path));
        if (c.edit) {
            fresh.SubmitUndo();
            ASSERT_TRUE(c.edit(*fresh.GetImage()));
        }
        EXPECT_TRUE(fresh.DoSave(path, false));
        EXPECT_TRUE(prompts.lossQuestions.empty()) << testing::PrintToString(prompts.lossQuestions);
        std::vector<uint8_t> sbit, background;
        bool idotWritten = false;
        for (const lftest::PngChunk& chunk : lftest::PngChunkList(lftest::ReadBytes(path))) {
            if (chunk.type == "sBIT")
                sbit = chunk.data;
            else if (chunk.type == "bKGD")
                background = chunk.data;
            idotWritten = idotWritten || chunk.type == "iDOT";
        }
        EXPECT_EQ(sbit, c.sbit);
        EXPECT_EQ(background, c.background);
        EXPECT_FALSE(idotWritten);
    }
}

// A GeoTIFF saved as read keeps its georeferencing tag for tag, without a question; a
// palette GeoTIFF, raised to 24 bits for the save, is still the picture read: its question
// names the compression alone, never its tags.
TEST_F(CPixoroDocModelTest, AGeoTiffSavedAsReadKeepsEveryTag)
{
    const std::string path = Path("geomatrix.tif");
    fs::copy_file(lftest::Corpus("geotiff/geomatrix.tif"), path);
    const auto before = lftest::FirstDirectory(lftest::ReadBytes(path));
    RecordingDoc fresh(state, prompts);
    ASSERT_TRUE(fresh.OpenDocument(path));
    // Not saved in place: the file dialog comes first and the user picks the same file.
    prompts.saveName = path;
    ASSERT_TRUE(fresh.DoSave(path, false));
    EXPECT_TRUE(prompts.lossQuestions.empty()) << testing::PrintToString(prompts.lossQuestions);
    const auto after = lftest::FirstDirectory(lftest::ReadBytes(path));
    for (const uint32_t tag : {34264u, 34735u}) {
        ASSERT_TRUE(before.count(tag) && after.count(tag)) << tag;
        EXPECT_TRUE(lftest::SameValues(after.at(tag), before.at(tag))) << tag;
    }

    const std::string palette = Path("lc.tif");
    fs::copy_file(lftest::Corpus("geotiff/lc.tif"), palette);
    RecordingDoc map(state, prompts);
    ASSERT_TRUE(map.OpenDocument(palette));
    prompts.saveName = palette;
    EXPECT_FALSE(map.DoSave(palette, false));
    ASSERT_EQ(prompts.lossQuestions.size(), 1u);
    EXPECT_NE(prompts.lossQuestions[0].find(":\nits lossless pixels would be compressed lossily.\n"), std::string::npos)
        << prompts.lossQuestions[0];
}
