// The document's edit commands: the undo ring they feed, the dialogs they open, the view
// operations they run in order, and what they refuse.
#include "editor/model/CPixoroDocModel.h"

#include "editor/model/CPixoroState.h"
#include "editor/model/EditDialogs.h"
#include "editor/model/EditZoomHost.h"
#include "image/CLfImage.h"
#include "resources/editor/EditorStrings.h"
#include "tests/editor/ScriptedPrompts.h"
#include "tests/image/PictureTestUtil.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Adjust = EditDialogs::Adjust;

namespace {

// The view: its two scales and a log of the operations, in order.
class FakeZoom : public EditZoomHost {
public:
    // The two scales the document reads back through ZoomFactor and FitScale; the view cases set
    // both before a command, and the setters below change them and log the call.
    double zoom = 1.0;
    double fit = 1.0;
    // One entry per view operation in call order; the view cases clear it right before the command
    // so only that command's operations are compared.
    std::vector<std::string> log;

    double ZoomFactor() const override { return zoom; }
    double FitScale() const override { return fit; }
    void SetZoomFactor(double z) override { zoom = z; log.push_back("zoom=" + Num(z)); }
    void SetFitScale(double f) override { fit = f; log.push_back("fit=" + Num(f)); }
    void SetZoomSizes(int w, int h) override { log.push_back("sizes " + std::to_string(w) + "x" + std::to_string(h)); }
    void ResetZoom() override { log.push_back("reset"); }
    void BestFit() override { log.push_back("bestfit"); }
    // Sets both scales back to 1.0, so any later "in" or "out" entries start from full size;
    // ZoomIn and ZoomOut only log and leave zoom unchanged, so their counts come from the
    // document's own stepping, not from scales read back.
    void ZoomInAndRepaint() override
    {
        log.push_back("repaint");
        zoom = fit = 1.0;
    }
    void ZoomIn() override { log.push_back("in"); }
    void ZoomOut() override { log.push_back("out"); }

    // Whole percent rounded to nearest: 1.6 gives 160.5, which truncates to 160; 1.0 gives "100".
    static std::string Num(double v) { return std::to_string(static_cast<int>(v * 100 + 0.5)); }
};

// Dialogs that answer from the test: OK or Cancel, and what they do to their images.
class FakeDialogs : public EditDialogs {
public:
    // False makes every dialog return as cancelled, while Run and Resize still count the opening.
    bool ok = true;
    // Consumed from the front, one pair per opening; when empty, Resize returns false as if
    // cancelled, which is how the second call in ATooLargeResize ends after its 5000x5000 answer.
    std::vector<std::pair<int, int>> sizes;  // Resize answers, one per opening
    // Negative by default, so ElevenEditsAllowTenUndos can rebuild the expected step with one
    // Negative on the file as read.
    std::function<void(CPixoroDocModel&, CLfImage& work)> edit = [](CPixoroDocModel&, CLfImage& work) {
        work.Negative();
    };
    // Counts every opening of any dialog, including cancelled ones and each repeated Resize
    // opening.
    int opened = 0;
    std::vector<uint32_t> textBpp;  // bits of current and work when the text dialog opened

    bool HasRotate() const override { return true; }
    bool HasResize() const override { return true; }
    bool HasText() const override { return true; }
    bool HasAdjust(Adjust) const override { return true; }
    bool Rotate(CPixoroDocModel& doc, CLfImage& work) override { return Run(doc, work); }
    bool Resize(CPixoroDocModel&, int& width, int& height) override
    {
        ++opened;
        if (!ok || sizes.empty())
            return false;
        std::tie(width, height) = sizes.front();
        sizes.erase(sizes.begin());
        return true;
    }
    bool AdjustImage(Adjust, CPixoroDocModel& doc, CLfImage& work, CLfImage&) override { return Run(doc, work); }
    // Records both depths before Run, so a cancelled text dialog still shows what it was handed.
    bool AddText(CPixoroDocModel& doc, CLfImage& current, CLfImage& work) override
    {
        textBpp = {current.GetBpp(), work.GetBpp()};
        return Run(doc, work);
    }

private:
    // Shared by Rotate, AdjustImage and AddText: counts the opening, then on OK applies edit to
    // the dialog's work image only, never to the document's current one.
    bool Run(CPixoroDocModel& doc, CLfImage& work)
    {
        ++opened;
        if (!ok)
            return false;
        edit(doc, work);
        return true;
    }
};

// Records the two protected hooks instead of showing anything, so tests can check progress on/off
// pairs and the layout hint a command sends.
class ProgressDoc : public CPixoroDocModel {
public:
    using CPixoroDocModel::CPixoroDocModel;
    std::vector<bool> progress;
    std::vector<int> hints;

protected:
    void ShowProgress(bool shown) override { progress.push_back(shown); }
    void OnImageReplaced(int hint) override { hints.push_back(hint); }
};

class EditCommandsTest : public ::testing::Test {
protected:
    // Writes a 40x30 24-bit a.png into the temp folder and hooks both fakes into the document
    // before any test opens it; tests start in view mode 0, and the view cases set their own mode.
    EditCommandsTest()
    {
        auto picture = lftest::MakePicture(40, 30, 24);
        EXPECT_TRUE(picture->Save(Path("a.png").c_str(), lfimg::kTypePNG));
        doc.SetZoomHost(&zoom);
        doc.SetEditDialogs(&dialogs);
        state.m_nViewMode = 0;
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // Hints from opening are dropped so only the command under test leaves any.
    void Open()
    {
        ASSERT_TRUE(doc.OpenDocument(Path("a.png")));
        doc.hints.clear();
    }
    std::vector<uint8_t> Bits() const { return lftest::RawBits(*doc.GetImage()); }

    lftest::TempDir dir;
    CPixoroState state{(dir / "settings.ini").string()};
    lftest::ScriptedPrompts prompts;
    ProgressDoc doc{state, prompts};
    FakeZoom zoom;
    FakeDialogs dialogs;
};

// The expected picture is the library's own GrayScale on a copy, so the saved PNG must match it
// pixel for pixel after an undo and a redo.
TEST_F(EditCommandsTest, GreyscaleUndoRedoSavesWhatTheLibraryMakes)
{
    Open();
    CLfImage expected(*doc.GetImage());
    ASSERT_TRUE(expected.GrayScale());
    const std::vector<uint8_t> before = Bits();

    ASSERT_TRUE(doc.GrayScale());
    ASSERT_TRUE(doc.UndoEdit());
    EXPECT_EQ(Bits(), before);
    ASSERT_TRUE(doc.RedoEdit());
    ASSERT_TRUE(doc.SaveDocument(Path("grey.png")));

    CLfImage saved(Path("grey.png").c_str(), lfimg::kTypePNG);
    ASSERT_TRUE(saved.IsValid());
    EXPECT_EQ(saved.GetBpp(), expected.GetBpp());
    EXPECT_EQ(lftest::Strs(lftest::Pixels(saved)), lftest::Strs(lftest::Pixels(expected)));
    EXPECT_EQ(doc.GetUndo().Count(), 0);  // a save empties the ring
}

TEST_F(EditCommandsTest, ElevenEditsAllowTenUndos)
{
    Open();
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(doc.AdjustImage(static_cast<int>(Adjust::BrightnessContrast)));
    // UndoEdit returns false once the ring has no step left, ending the count.
    int undos = 0;
    while (doc.UndoEdit())
        ++undos;
    EXPECT_EQ(undos, 10);
    // Negative eleven times: the oldest step left is the picture after the first edit.
    CLfImage firstEdit(Path("a.png").c_str(), lfimg::kTypePNG);
    firstEdit.Negative();
    EXPECT_EQ(Bits(), lftest::RawBits(firstEdit));
}

// Three rotations and two undos leave one step done and two to redo; the greyscale edit adds one
// done step (count 2) and discards both redo steps.
TEST_F(EditCommandsTest, AnEditAfterUndoingDropsTheRedoSteps)
{
    Open();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(doc.Rotate());
    ASSERT_TRUE(doc.UndoEdit());
    ASSERT_TRUE(doc.UndoEdit());
    EXPECT_TRUE(doc.GetUndo().CanRedo());
    ASSERT_TRUE(doc.GrayScale());
    EXPECT_EQ(doc.GetUndo().Count(), 2);
    EXPECT_FALSE(doc.GetUndo().CanRedo());
    EXPECT_FALSE(doc.RedoEdit());
}

// 40x30 to 20x15 halves both sides, which ResizeModes shows as mode 2, the mode given to the
// expected Resample; zoom starts at 1.6 to check that the resize brings it to 1.0 with fit mode
// none.
TEST_F(EditCommandsTest, ResizeToHalfEqualsTheLibrarysResampling)
{
    Open();
    CLfImage expected(*doc.GetImage());
    ASSERT_TRUE(expected.Resample(20, 15, 2));
    dialogs.sizes = {{20, 15}};
    zoom.zoom = 1.6;
    ASSERT_TRUE(doc.Resize());
    EXPECT_EQ(doc.GetImage()->GetWidth(), 20);
    EXPECT_EQ(Bits(), lftest::RawBits(expected));
    EXPECT_EQ(doc.GetUndo().Count(), 1);
    EXPECT_EQ(doc.progress, (std::vector<bool>{true, false}));
    EXPECT_EQ(doc.hints, std::vector<int>{CPixoroDocModel::kHintLayout});
    EXPECT_TRUE(doc.m_bNewLayout);
    EXPECT_EQ(zoom.zoom, 1.0);
    EXPECT_EQ(state.m_nFitMode, CPixoroState::kFitNone);
}

// Shrinking both sides by the same factor, or keeping the size, gives mode 2; a changed aspect,
// growing or shrinking, gives 0.
TEST_F(EditCommandsTest, ResizeModes)
{
    struct Case { int ow, oh, nw, nh, mode; };
    const Case cases[] = {
        {4000, 1000, 2000, 500, 2}, {4000, 1000, 2000, 1500, 0}, {100, 100, 200, 50, 0}, {100, 100, 100, 100, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPixoroDocModel::ResizeMode(c.ow, c.oh, c.nw, c.nh), c.mode) << c.nw << "x" << c.nh;
}

// 4096 is out of range on either side, so the first two answers each raise a message and reopen
// the dialog; only the third (80x60) is applied, with one undo step.
TEST_F(EditCommandsTest, ATooLargeResizeAsksAgainWithoutAnUndoStep)
{
    Open();
    dialogs.sizes = {{4096, 30}, {40, 4096}, {80, 60}};
    ASSERT_TRUE(doc.Resize());
    EXPECT_EQ(dialogs.opened, 3);
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].first, estr::kResizeTooLarge);
    EXPECT_EQ(doc.GetUndo().Count(), 1);
    EXPECT_EQ(doc.GetImage()->GetWidth(), 80);

    // Cancel at the dialog shown again: nothing changes.
    dialogs.sizes = {{5000, 5000}};
    EXPECT_FALSE(doc.Resize());
    EXPECT_EQ(doc.GetUndo().Count(), 1);
    EXPECT_EQ(doc.GetImage()->GetWidth(), 80);
}

TEST_F(EditCommandsTest, ResizeToRefusesSizesOutOfRangeWithoutAStep)
{
    Open();
    // Zero, negative and 4096 are each refused before any undo step is pushed or the 40-pixel
    // width changes.
    for (auto [w, h] : {std::pair{0, 10}, {10, -1}, {4096, 10}}) {
        EXPECT_FALSE(doc.ResizeTo(w, h));
        EXPECT_EQ(doc.GetUndo().Count(), 0);
        EXPECT_EQ(doc.GetImage()->GetWidth(), 40);
    }
}

// Six openings: Rotate, Resize, AddText and the three adjust kinds, each returning false at its
// first opening since ok is false.
TEST_F(EditCommandsTest, CancelledDialogsChangeNothing)
{
    Open();
    dialogs.ok = false;
    const std::vector<uint8_t> before = Bits();
    EXPECT_FALSE(doc.Rotate());
    EXPECT_FALSE(doc.Resize());
    EXPECT_FALSE(doc.AddText());
    for (Adjust kind : {Adjust::BrightnessContrast, Adjust::RedGreenBlue, Adjust::RedEye})
        EXPECT_FALSE(doc.AdjustImage(static_cast<int>(kind)));
    EXPECT_EQ(dialogs.opened, 6);
    EXPECT_EQ(Bits(), before);
    EXPECT_EQ(doc.GetUndo().Count(), 0);
    EXPECT_TRUE(doc.hints.empty());
}

// First pass is the fresh document with no image; second gives it an image with no pixels; both
// must refuse every command before a dialog opens.
TEST_F(EditCommandsTest, WithoutAnImageNoEditRunsOrOpensADialog)
{
    // A new document, and one whose image has no pixels (an empty paste).
    for (bool emptyImage : {false, true}) {
        if (emptyImage)
            doc.SetImage(std::make_unique<CLfImage>());
        EXPECT_FALSE(doc.HasImage());
        EXPECT_FALSE(doc.CanRotate() || doc.CanResize() || doc.CanAddText() || doc.CanAdjust(0));
        EXPECT_FALSE(doc.Rotate());
        EXPECT_FALSE(doc.Resize());
        EXPECT_FALSE(doc.AddText());
        EXPECT_FALSE(doc.AdjustImage(0));
        EXPECT_FALSE(doc.GrayScale());
        EXPECT_FALSE(doc.ResizeTo(10, 10));
        EXPECT_FALSE(doc.UndoEdit());
        EXPECT_FALSE(doc.RedoEdit());
        EXPECT_EQ(dialogs.opened, 0);
        EXPECT_EQ(doc.GetUndo().Count(), 0);
    }
}

// An 8-bit grey BMP: the text dialog gets the 8-bit current image and a 24-bit work copy.
TEST_F(EditCommandsTest, TextOnAGreyImageConvertsOnlyTheDialogsCopy)
{
    auto grey = lftest::MakePicture(16, 8, 8);
    grey->SetGrayPalette();
    ASSERT_TRUE(grey->IsGrayScale());
    ASSERT_TRUE(grey->Save(Path("g.bmp").c_str(), lfimg::kTypeBMP));
    ASSERT_TRUE(doc.OpenDocument(Path("g.bmp")));
    ASSERT_EQ(doc.GetImage()->GetBpp(), 8u);

    // Cancelled: the document stays 8-bit and no step is pushed.
    dialogs.ok = false;
    EXPECT_FALSE(doc.AddText());
    EXPECT_EQ(dialogs.textBpp, (std::vector<uint32_t>{8, 24}));
    EXPECT_EQ(doc.GetImage()->GetBpp(), 8u);
    EXPECT_EQ(doc.GetUndo().Count(), 0);

    // Accepted: the document becomes 24-bit and the single undo slot keeps the 8-bit original.
    dialogs.ok = true;
    ASSERT_TRUE(doc.AddText());
    EXPECT_EQ(doc.GetImage()->GetBpp(), 24u);
    ASSERT_EQ(doc.GetUndo().Count(), 1);  // pushed once the dialog completed, holding the grey image
    EXPECT_EQ(doc.GetUndo().Slot(0)->GetBpp(), 8u);
}

TEST_F(EditCommandsTest, ViewOperationsRunInTheCommandsOrder)
{
    struct Case {
        const char* name;
        int viewMode;
        double zoom, fit;
        std::function<bool(CPixoroDocModel&)> run;
        std::vector<std::string> log;
    };
    const auto greyscale = [](CPixoroDocModel& d) { return d.GrayScale(); };
    const auto rotate = [](CPixoroDocModel& d) { return d.Rotate(); };
    const auto text = [](CPixoroDocModel& d) { return d.AddText(); };
    // In the 1.6 case, repaint sets both scales to 1.0, then 1.0, 1.2 and 1.4 are below 1.6,
    // giving three "in"; at 1.4 only 1.0 and 1.2 qualify, giving two.
    const Case cases[] = {
        {"greyscale in best fit: prelude, nothing restored", 1, 1.0, 0.5, greyscale,
         {"reset", "bestfit"}},
        {"greyscale reduced: back to the zoom", 0, 1.0, 0.6, greyscale, {"repaint", "out"}},
        {"greyscale zoomed to 1.6: repaint, then in while 1.0+k*0.2 < 1.6", 0, 1.0, 1.6, greyscale,
         {"repaint", "in", "in", "in"}},
        {"rotate zoomed: fit to 1, zoom stepped and taken off again", 0, 1.4, 1.2, rotate,
         {"fit=100", "zoom=160", "out"}},
        {"rotate in best fit keeps its zoom", 1, 1.4, 0.8, rotate, {"reset", "bestfit", "fit=100"}},
        {"text reduced to 0.6: repaint, then out while the zoom stays above", 0, 1.0, 0.6, text,
         {"repaint", "out", "out"}},
        {"text at 1.4: repaint then in twice", 0, 1.0, 1.4, text, {"repaint", "in", "in"}},
    };
    // Each case reopens a.png, sets its own mode and both scales and clears the log, so no case
    // depends on the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        state.m_nViewMode = c.viewMode;
        state.m_bBestFitSuspended = false;
        zoom.zoom = c.zoom;
        zoom.fit = c.fit;
        zoom.log.clear();
        ASSERT_TRUE(c.run(doc));
        EXPECT_EQ(zoom.log, c.log);
    }
}

// With zoom 1.4 and fit 0.6 differing, undo logs the restored 40x30 size first, then sets both
// scales to 100, and fit mode becomes none.
TEST_F(EditCommandsTest, UndoBringsTheViewToFullSizeWhenBothScalesDiffer)
{
    Open();
    ASSERT_TRUE(doc.GrayScale());
    zoom.zoom = 1.4;
    zoom.fit = 0.6;
    zoom.log.clear();
    ASSERT_TRUE(doc.UndoEdit());
    EXPECT_EQ(zoom.log, (std::vector<std::string>{"sizes 40x30", "zoom=100", "fit=100"}));
    EXPECT_EQ(state.m_nFitMode, CPixoroState::kFitNone);
}

// Answers in order: Cancel keeps the window and the step, Yes with a failed save keeps both, No
// closes; the document's own QueryClose then asks nothing, leaving three questions.
TEST_F(EditCommandsTest, TheFramesClosePromptKeepsTheWindowUnlessAgreed)
{
    Open();
    EXPECT_TRUE(doc.QueryFrameClose());  // no edits: no question
    EXPECT_TRUE(prompts.questions.empty());
    ASSERT_TRUE(doc.GrayScale());

    prompts.answers = {DocPrompts::Answer::Cancel};
    EXPECT_FALSE(doc.QueryFrameClose());
    EXPECT_EQ(doc.GetUndo().Count(), 1);  // Cancel keeps the count

    // Yes with a save that does not happen (the options dialog cancelled).
    prompts.jpegOk = false;
    prompts.answers = {DocPrompts::Answer::Yes};
    EXPECT_FALSE(doc.QueryFrameClose());
    EXPECT_EQ(doc.GetUndo().Count(), 1);

    prompts.answers = {DocPrompts::Answer::No};
    EXPECT_TRUE(doc.QueryFrameClose());
    EXPECT_EQ(prompts.questions.back(), estr::kSaveChangesTo + Path("a.png"));
    EXPECT_TRUE(doc.QueryClose());  // the document's own prompt does not come again
    EXPECT_EQ(prompts.questions.size(), 3u);
}

// The frame's question is captioned "pixoro", the document's with the application title.
TEST_F(EditCommandsTest, TheFramesPromptIsCaptionedWithTheProgramsNameTheDocumentsWithItsTitle)
{
    Open();
    ASSERT_TRUE(doc.GrayScale());
    prompts.answers = {DocPrompts::Answer::Cancel, DocPrompts::Answer::Cancel};
    EXPECT_FALSE(doc.QueryFrameClose());
    EXPECT_FALSE(doc.QueryClose());
    EXPECT_EQ(prompts.captions, (std::vector<std::string>{"pixoro", estr::kAppTitle}));
}

}  // namespace
