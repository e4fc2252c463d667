// Two documents open side by side (the user cancelled the first one's question when the
// second opened): each saves, asks and judges by its own file, in whatever order the user
// works, and a picture goes into another file only when the user chose that name.
#include "editor/model/CPixoroDocModel.h"

#include "editor/model/CPixoroState.h"
#include "image/CLfImage.h"
#include "resources/editor/EditorStrings.h"
#include "tests/editor/RecordingDoc.h"
#include "tests/editor/ScriptedPrompts.h"
#include "tests/image/CodecTestUtil.h"
#include "tests/image/PictureTestUtil.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using Answer = DocPrompts::Answer;
using lftest::RecordingDoc;

namespace {

class DocumentFilesTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, uint32_t type, int width, int height)
    {
        auto picture = lftest::MakePicture(width, height, 24);
        const std::string path = Path(name);
        EXPECT_TRUE(picture->Save(path.c_str(), type)) << picture->GetLastError();
        return path;
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // Opens path into doc, recording the path as the windows do after an open.
    static bool Open(RecordingDoc& doc, const std::string& path)
    {
        if (!doc.OpenDocument(path))
            return false;
        doc.pathName = path;
        return true;
    }
    static void Edit(RecordingDoc& doc)
    {
        doc.SubmitUndo();
        doc.GetImage()->GrayScale();
    }

    lftest::TempDir dir;
    CPixoroState state{(dir / "settings.ini").string()};
    lftest::ScriptedPrompts prompts;
};

// The roads that save an edited document: its own question on closing, the main
// window's, the question before stepping to another file, and Save.
struct Road {
    const char* name;
    bool asks;
    std::function<bool(RecordingDoc&, lftest::ScriptedPrompts&, int stepTo)> save;
};

const Road kRoads[] = {
    {"close prompt", true,
     [](RecordingDoc& d, lftest::ScriptedPrompts& p, int) {
         p.answers = {Answer::Yes};
         return d.QueryClose();
     }},
    {"main window's close prompt", true,
     [](RecordingDoc& d, lftest::ScriptedPrompts& p, int) {
         p.answers = {Answer::Yes};
         return d.QueryFrameClose();
     }},
    {"step prompt", true,
     [](RecordingDoc& d, lftest::ScriptedPrompts& p, int stepTo) {
         p.answers = {Answer::Yes};
         return d.StepToFile(stepTo);
     }},
    {"save", false, [](RecordingDoc& d, lftest::ScriptedPrompts&, int) { return d.DoSave(d.pathName, true); }},
};

// The first document opened is edited after the second opened, or the second is: every
// road names the edited document's file and writes its picture there alone.
TEST_F(DocumentFilesTest, EachRoadSavesTheEditedDocumentIntoItsOwnFile)
{
    for (const Road& road : kRoads)
        for (const bool editFirst : {true, false}) {
            SCOPED_TRACE(std::string(road.name) + (editFirst ? ", first edited" : ", second edited"));
            const std::string shown = Write("shown.jpg", lfimg::kTypeJPG, 40, 30);
            const std::string two = Write("two.jpg", lfimg::kTypeJPG, 24, 36);
            Write("third.png", lfimg::kTypePNG, 8, 8);
            prompts = lftest::ScriptedPrompts();
            RecordingDoc first{state, prompts};
            RecordingDoc second{state, prompts};
            ASSERT_TRUE(Open(first, shown));
            ASSERT_TRUE(Open(second, two));
            RecordingDoc& edited = editFirst ? first : second;
            const std::string own = editFirst ? shown : two;
            const std::string other = editFirst ? two : shown;
            const int width = editFirst ? 40 : 24;
            const int height = editFirst ? 30 : 36;
            const auto otherBefore = lftest::ReadBytes(other);
            Edit(edited);
            ASSERT_TRUE(edited.GetStatusTexts());
            EXPECT_EQ(edited.GetStatusTexts()->title,
                      std::string(estr::kAppTitle) + " [ " + fs::path(own).filename().string() + " ]");

            EXPECT_TRUE(road.save(edited, prompts, edited.GetFiles().FindIndex(Path("third.png"))));
            const std::vector<std::string> asked{estr::kSaveChangesTo + own};
            EXPECT_EQ(prompts.questions, road.asks ? asked : std::vector<std::string>{});
            EXPECT_TRUE(prompts.proposedNames.empty()) << "a file dialog for a file that may be written";
            EXPECT_TRUE(lftest::HoldsGreyPicture(own, width, height)) << "the edit is not in its own file";
            EXPECT_EQ(lftest::ReadBytes(other), otherBefore) << "the other document's file was written";
            EXPECT_EQ(edited.GetUndo().Count(), 0);
            fs::remove_all(dir.path());
            fs::create_directories(dir.path());
        }
}

// A 16-bit PNG opened first, a photo second: Save of the PNG still asks what it would
// lose (Cancel keeps it byte for byte), and so do its questions on closing; the photo's
// turned picture, saved as its own close asks, goes into the photo alone.
TEST_F(DocumentFilesTest, TheFirstDocumentsLossQuestionAndTheSecondsSaveEachJudgeTheirOwnFile)
{
    const std::string deep = Path("deep.png");
    fs::copy_file(lftest::Corpus("pngsuite/png/basn2c16.png"), deep);
    const std::string photo = Write("photo.jpg", lfimg::kTypeJPG, 32, 20);
    const auto deepBefore = lftest::ReadBytes(deep);
    RecordingDoc first{state, prompts};
    RecordingDoc second{state, prompts};
    ASSERT_TRUE(Open(first, deep));
    ASSERT_TRUE(Open(second, photo));

    EXPECT_FALSE(first.DoSave(first.pathName, true));
    ASSERT_EQ(prompts.lossQuestions.size(), 1u) << "Save of the 16-bit PNG asked nothing";
    EXPECT_NE(prompts.lossQuestions[0].find(deep), std::string::npos) << prompts.lossQuestions[0];
    EXPECT_NE(prompts.lossQuestions[0].find("its 16 bits per channel would be cut to 8"), std::string::npos);
    EXPECT_EQ(lftest::ReadBytes(deep), deepBefore);

    // Edited, its questions on closing name it and lead to the same judgement.
    Edit(first);
    prompts.answers = {Answer::Yes, Answer::Yes};
    EXPECT_FALSE(first.QueryClose());
    EXPECT_FALSE(first.QueryFrameClose());
    EXPECT_EQ(prompts.questions, std::vector<std::string>(2, estr::kSaveChangesTo + deep));
    EXPECT_EQ(prompts.lossQuestions.size(), 3u);
    EXPECT_EQ(lftest::ReadBytes(deep), deepBefore);
    EXPECT_EQ(first.GetUndo().Count(), 1) << "the edit stays while its save did not happen";

    // The photo turned and closed with Yes.
    second.SubmitUndo();
    ASSERT_TRUE(second.GetImage()->RotateRight());
    prompts.questions.clear();
    prompts.answers = {Answer::Yes};
    EXPECT_TRUE(second.QueryClose());
    EXPECT_EQ(prompts.questions, std::vector<std::string>{estr::kSaveChangesTo + photo});
    EXPECT_EQ(lftest::ReadBytes(deep), deepBefore);
    const CLfImage written(photo.c_str(), lfimg::kTypeJPG);
    EXPECT_EQ(written.GetWidth(), 20);
    EXPECT_EQ(written.GetHeight(), 32);
}

// A save of one document, which reloads its folder, leaves the other's questions and its
// place in its own folder list where they were.
TEST_F(DocumentFilesTest, ASaveOfOneDocumentLeavesTheOthersFileAndPlace)
{
    fs::create_directories(dir / "x");
    fs::create_directories(dir / "y");
    const std::string a = Write("x/a.png", lfimg::kTypePNG, 10, 10);
    Write("x/b.png", lfimg::kTypePNG, 10, 10);
    Write("y/c.png", lfimg::kTypePNG, 12, 12);
    const std::string d = Write("y/d.png", lfimg::kTypePNG, 12, 12);
    RecordingDoc first{state, prompts};
    RecordingDoc second{state, prompts};
    ASSERT_TRUE(Open(first, a));
    ASSERT_TRUE(Open(second, d));
    Edit(second);
    Edit(first);
    ASSERT_TRUE(first.DoSave(first.pathName, true));
    EXPECT_EQ(second.FindCurrentIndex(), 1) << "d.png is the second of its folder";
    EXPECT_EQ(first.FindCurrentIndex(), 0);
    prompts.answers = {Answer::No};
    EXPECT_TRUE(second.QueryClose());
    EXPECT_EQ(prompts.questions, std::vector<std::string>{estr::kSaveChangesTo + d});
}

}  // namespace
