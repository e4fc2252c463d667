// The manager's graphical-text wizard under the test X server: the template pick, the
// job on the selected images, its failures, Cancel during the job, and the result list.
#include "batch/ui/CWatermarkDlg.h"
#include "batch/ui/CWatermarkResultDlg.h"
#include "batch/ui/CWatermarkTemplateDlg.h"
#include "graphictext/ui/CWxTextRasterizer.h"
#include "controls/DialogTemplate.h"
#include "resources/manager/WatermarkDialogs.h"
#include "tests/batch/TextTestImages.h"
#include "tests/manager/DocTestSupport.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WaterPanePicture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>

using namespace texttest;
namespace fs = std::filesystem;

namespace {

// Every test picture is filled with this colour, and the tests pass it to Changed() as the colour
// that text points differ from.
const RGBQUAD kWhite = Rgb(255, 255, 255);

// Sends the button event straight to the dialog's handler, so the handler has run by the time
// Press returns, with no real click and no event loop turn.
void Press(wxDialog* dialog, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, DialogControlId(id));
    event.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(event);
}

// SetValue raises the control's text-change event in wxWidgets, so the dialog reacts as it would
// to typing.
void Type(wxDialog* dialog, int id, const char* text)
{
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow(DialogControlId(id)))->SetValue(text);
}

// One step of the arrows, as a click on "+" (1) or "-" (-1) reports it: from the value
// the arrows hold, within their range.
void Step(wxSpinButton* spin, int direction)
{
    // A step past either end stays at that end; for example, at the maximum a "+" step leaves the
    // value unchanged.
    const int position = std::clamp(spin->GetValue() + direction, spin->GetMin(), spin->GetMax());
    // The arrows take the new value before the event is sent, so a handler that reads either the
    // arrows or the event sees the same position.
    spin->SetValue(position);
    wxSpinEvent event(wxEVT_SPIN, spin->GetId());
    event.SetEventObject(spin);
    event.SetPosition(position);
    spin->GetEventHandler()->ProcessEvent(event);
}

// Builds a folder of saved pictures in a temporary directory and a document that holds it, and
// records prompts instead of showing them; Run then drives one modal wizard and keeps its results.
class WizardTest : public ::testing::Test {
protected:
    WizardTest()
    {
        // Five pictures of 120 x 90, one grey and one PNG, all selected; a GIF and an
        // unselected picture that do not qualify.
        auto folder = std::make_unique<CFolderItem>(dir.str(), dir.str(), 0);
        // Seven files: the extension picks the format each is saved in, and only five qualify for
        // the job.
        const char* names[] = {"a.jpg", "b.bmp", "grey.bmp", "d.png", "e.JPG", "f.gif", "g.bmp"};
        for (const char* name : names) {
            const std::string path = (dir / name).string();
            CLfImage image = Plain(120, 90, kWhite);
            if (std::string(name) == "grey.bmp") {
                EXPECT_TRUE(image.GrayScale());
            }
            const std::string n(name);
            // ends_with is case-sensitive, so "e.JPG" matches no suffix and, like "a.jpg", falls
            // through to JPG.
            const uint32_t type = n.ends_with(".png") ? lfimg::kTypePNG
                                  : n.ends_with(".bmp") ? lfimg::kTypeBMP
                                  : n.ends_with(".gif") ? lfimg::kTypeGIF
                                                        : lfimg::kTypeJPG;
            EXPECT_TRUE(image.Save(path.c_str(), type)) << name;
            // The size is read after the save, so the list shows the size on disk.
            auto item = std::make_unique<CImageItem>(name, path, int64_t(fs::file_size(path)), 90, 120);
            // Only g.bmp is left unselected; f.gif is selected but still does not qualify.
            item->m_bSelected = n != "g.bmp";
            folder->AddImage(std::move(item));
        }
        // The document takes ownership of the folder and its items here.
        doc.SetCurrentFolder(std::move(folder));
        // b.bmp, 120 x 90, is the template for every Run; the tests assume its size.
        templatePath = (dir / "b.bmp").string();
        EXPECT_TRUE(templateImage.Load(templatePath.c_str(), lfimg::kTypeBMP));
        // Messages and questions are stored for the tests to check; a question answers
        // confirmAnswer, which is No unless a test sets it, and no output folder is ever chosen.
        prompts.message = [this](const std::string& text) { messages.push_back(text); };
        prompts.confirm = [this](const std::string& text) {
            questions.push_back(text);
            return confirmAnswer;
        };
        prompts.chooseFolder = [] { return std::string(); };
    }

    // Runs steps 2 and 3 modally with script driving them once they show.
    int Run(std::function<void(CWatermarkDlg*)> script)
    {
        // A new dialog for each call, so every Run starts at step 2 with the current fields of the
        // fixture.
        CWatermarkDlg dialog(nullptr, doc, templateImage, templatePath, prompts);
        // The colour chooser always answers red, so ChooseColour() never opens a window.
        dialog.SetColourChooser([](wxWindow*) { return std::optional<COLORREF>(RGB(255, 0, 0)); });
        // CallAfter must be queued before ShowModal, which blocks; the script runs once the modal
        // loop turns, and ShowModal returns when the script or the job ends the dialog.
        wxTheApp->CallAfter([&dialog, script] { script(&dialog); });
        const int result = dialog.ShowModal();
        // Read after ShowModal returns, while the dialog object still exists, so the tests can
        // check what it ended with.
        settings = dialog.m_settings;
        position = dialog.GetPane()->Position();
        reducedHeight = dialog.GetReducedImage().GetHeight();
        return result;
    }

    // Step 2: red "T" of 20 pixels at full visibility, previewed, then step 3.
    static void SetUpAndGoOn(CWatermarkDlg* dialog)
    {
        Type(dialog, IDC_WM_EDIT, "T");
        Type(dialog, IDC_WM_HEIGHT, "20");
        dynamic_cast<wxComboBox*>(dialog->FindWindow(DialogControlId(IDC_WM_UNIT)))->SetValue("Pixels");
        Type(dialog, IDC_WM_VISIBILITY, "100");
        // Takes the stubbed chooser's red.
        dialog->ChooseColour();
        EXPECT_TRUE(dialog->FindWindow(DialogControlId(IDC_WM_NEXT))->IsEnabled());
        Press(dialog, IDC_WM_NEXT);
        // Index 1 is step 3, the one with the image list and Apply.
        EXPECT_EQ(dialog->GetStep(), 1);
    }

    // Files under dir/watermark, which the job uses as its output folder when none is typed.
    std::string Output(const char* name) const { return (dir / "watermark" / name).string(); }

    lftest::TempDir dir;
    // Declared after dir, so dir is built first and its path is ready for the session file.
    lftest::TestDoc doc{(dir / "qkvex.sess").string()};
    CLfImage templateImage;
    std::string templatePath;
    CWatermarkDlg::Prompts prompts;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    bool confirmAnswer = false;
    GraphicTextSettings settings;
    TextPosition position;
    int reducedHeight = 0;
};

TEST_F(WizardTest, TheJobWritesEveryTickedImageWithTheText)
{
    ASSERT_EQ(Run([](CWatermarkDlg* dialog) {
                  SetUpAndGoOn(dialog);
                  // Seven files less the GIF and the unselected picture.
                  EXPECT_EQ(dialog->GetImageList()->GetItemCount(), 5);
                  Press(dialog, IDC_WM_APPLY);
              }),
              wxID_OK);
    // No save failed.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(doc.m_strTextOutputFolder, (dir / "watermark").string());
    // Saved in the order the folder holds them.
    EXPECT_EQ(doc.m_arrTextSavedFiles, (std::vector<std::string>{Output("a.jpg"), Output("b.bmp"), Output("grey.bmp"),
                                                                 Output("d.png"), Output("e.JPG")}));
    // The lossless files carry exactly what the renderer draws for the same settings.
    CLfImage expected = Plain(120, 90, kWhite);
    CWxTextRasterizer rasterizer;
    // Renders on a plain white picture with the settings, position and reduced height that Run
    // kept, to get the points the text must cover.
    ASSERT_EQ(RenderFullSize(expected, settings, position, reducedHeight, rasterizer, kManagerTextStyle),
              RenderOutcome::Done);
    const auto textPoints = Changed(expected, kWhite);
    ASSERT_FALSE(textPoints.empty());
    // Only lossless formats are compared point for point; the JPG files are left out.
    for (const char* name : {"b.bmp", "grey.bmp", "d.png"}) {
        CLfImage out;
        ASSERT_TRUE(out.Load(Output(name).c_str(), 0)) << name;
        EXPECT_EQ(Changed(out, kWhite), textPoints) << name;
        // Red is the colour the stub chose.
        EXPECT_TRUE(Same(out.GetPixelColor(textPoints[0].first, textPoints[0].second), Rgb(255, 0, 0)));
    }
    // The template is not reduced (hp = 90): start row 79 (80.9999998 less 90 / 90), font
    // 20 rows, so raster row k lands on row 90 - k - 79 + 20 from the bottom: 31 down to 12;
    // from 10 % of the width.
    for (const auto& [x, y] : textPoints) {
        EXPECT_GE(x, 12);
        EXPECT_GE(y, 12);
        EXPECT_LE(y, 31);
    }
}

// The preview pane shows what the job writes, pixel for pixel, at any visibility: the
// previewed picture already holds the text and is not blended over again. The template
// (b.bmp, 120 x 90) is previewed at its own size.
TEST_F(WizardTest, ThePaneShowsWhatTheJobWritesAtEveryVisibility)
{
    // The whole wizard runs once per visibility, ending in 100.
    for (const char* visibility : {"50", "30", "100"}) {
        SCOPED_TRACE(std::string("visibility ") + visibility);
        // Clears the previous run's output, so b.bmp is loaded from this run.
        fs::remove_all(dir / "watermark");
        CLfImage shown;
        ASSERT_EQ(Run([&](CWatermarkDlg* dialog) {
                      Type(dialog, IDC_WM_EDIT, "TEXT");
                      Type(dialog, IDC_WM_HEIGHT, "30");
                      dynamic_cast<wxComboBox*>(dialog->FindWindow(DialogControlId(IDC_WM_UNIT)))->SetValue("Pixels");
                      Type(dialog, IDC_WM_VISIBILITY, visibility);
                      Press(dialog, IDC_WM_PREVIEW);
                      // Taken after Preview and before Next, so it is what the pane showed in step
                      // 2.
                      shown = lftest::PanePicture(*dialog->GetPane());
                      Press(dialog, IDC_WM_NEXT);
                      Press(dialog, IDC_WM_APPLY);
                  }),
                  wxID_OK);
        // 90 is the template's own height, so the preview was not reduced.
        EXPECT_EQ(reducedHeight, 90);
        CLfImage written;
        ASSERT_TRUE(written.Load(Output("b.bmp").c_str(), lfimg::kTypeBMP));
        EXPECT_FALSE(Changed(written, kWhite).empty()) << "the text was written";
        ASSERT_EQ(shown.GetWidth(), written.GetWidth());
        ASSERT_EQ(shown.GetHeight(), written.GetHeight());
        // The same points are touched; the loop below checks their colours too.
        EXPECT_EQ(Changed(shown, kWhite), Changed(written, kWhite));
        int differing = 0;
        for (const auto& [x, y] : Changed(written, kWhite))
            differing += Same(shown.GetPixelColor(x, y), written.GetPixelColor(x, y)) ? 0 : 1;
        EXPECT_EQ(differing, 0) << "text points shown otherwise than written";
    }
}

TEST_F(WizardTest, AFailedSaveIsReportedAndNotListed)
{
    // A non-empty directory sits where d.png's output would go, so a file cannot be written there.
    fs::create_directories(fs::path(Output("d.png")));
    lftest::WriteText(fs::path(Output("d.png")) / "keep", "x");
    ASSERT_EQ(Run([](CWatermarkDlg* dialog) {
                  SetUpAndGoOn(dialog);
                  Press(dialog, IDC_WM_APPLY);
              }),
              wxID_OK);
    // The four other files are still written and listed.
    EXPECT_EQ(doc.m_arrTextSavedFiles.size(), 4u);
    EXPECT_EQ(std::count(doc.m_arrTextSavedFiles.begin(), doc.m_arrTextSavedFiles.end(), Output("d.png")), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(Output("d.png")), std::string::npos);
}

TEST_F(WizardTest, CancelDuringTheJobClosesWithNothingWritten)
{
    bool working = false;
    EXPECT_EQ(Run([&working](CWatermarkDlg* dialog) {
                  SetUpAndGoOn(dialog);
                  Press(dialog, IDC_WM_APPLY);
                  // The job cannot finish an image before this thread answers its raster request.
                  working = dialog->IsWorking();
                  // Cancel comes while the job waits for this thread.
                  Press(dialog, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_TRUE(working);
    EXPECT_TRUE(doc.m_arrTextSavedFiles.empty());
    for (const char* name : {"a.jpg", "b.bmp", "grey.bmp", "d.png", "e.JPG"})
        EXPECT_FALSE(fs::exists(Output(name))) << name;
    EXPECT_TRUE(messages.empty());
}

TEST_F(WizardTest, CancelInStep2ClosesAtOnce)
{
    // Cancel before Next ends the wizard with no job run.
    EXPECT_EQ(Run([](CWatermarkDlg* dialog) { Press(dialog, wxID_CANCEL); }), wxID_CANCEL);
    EXPECT_TRUE(doc.m_arrTextSavedFiles.empty());
}

TEST_F(WizardTest, TheVisibilityArrowsCountFromTheField)
{
    EXPECT_EQ(Run([](CWatermarkDlg* dialog) {
                  auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(DialogControlId(IDC_WM_VISIBILITY)));
                  auto* spin = dynamic_cast<wxSpinButton*>(dialog->FindWindow(DialogControlId(IDC_WM_VISIBILITY_SPIN)));
                  auto* slider = dynamic_cast<wxSlider*>(dialog->FindWindow(DialogControlId(IDC_WM_SLIDER)));
                  ASSERT_TRUE(field && spin && slider);
                  EXPECT_EQ(field->GetValue(), "50");
                  // The arrows start at the field's value.
                  EXPECT_EQ(spin->GetValue(), 50);  // so "-" is not greyed
                  Step(spin, 1);
                  EXPECT_EQ(field->GetValue(), "51");
                  EXPECT_EQ(slider->GetValue(), 51);
                  // Step reads the arrows' value, so typing 80 must move them: 80 - 1 = 79,
                  // whereas arrows left at 51 would give 50.
                  Type(dialog, IDC_WM_VISIBILITY, "80");
                  Step(spin, -1);
                  EXPECT_EQ(field->GetValue(), "79");
                  Press(dialog, wxID_CANCEL);
              }),
              wxID_CANCEL);
    // The value stays in the settings even though the wizard was cancelled.
    EXPECT_EQ(settings.visibility, 79);
}

TEST_F(WizardTest, TheSourceFolderAsOutputAsksBeforeReplacingOriginals)
{
    EXPECT_EQ(Run([this](CWatermarkDlg* dialog) {
                  SetUpAndGoOn(dialog);
                  // The output folder is the source folder itself.
                  Type(dialog, IDC_WM_OUTPUT, dir.str().c_str());
                  // The confirm prompt answers No, so the job does not start and the return is
                  // false.
                  EXPECT_FALSE(dialog->ApplyTextAndSave());  // answered No
                  EXPECT_FALSE(dialog->IsWorking());
                  Press(dialog, wxID_CANCEL);
              }),
              wxID_CANCEL);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], CWatermarkDlg::ReplaceOriginalsQuestion(dir.str()));
    CLfImage original;
    ASSERT_TRUE(original.Load((dir / "b.bmp").c_str(), 0));
    // b.bmp, an original, keeps no text.
    EXPECT_TRUE(Changed(original, kWhite).empty());
}

// Replacing originals, the job leaves a picture whose file would hold less (an animated
// PNG) byte for byte, says why, and lists only the files it replaced as saved.
TEST_F(WizardTest, OriginalsThatWouldLoseFramesAreLeftAndToldAbout)
{
    const std::string animated = (dir / "d.png").string();
    fs::copy_file(fs::path(LF_TEST_DATA_DIR) / "batch" / "six-frames.png", animated,
                  fs::copy_options::overwrite_existing);
    const std::vector<uint8_t> before = lftest::ReadBytes(animated);
    // Yes to the question, so the job replaces the originals it can.
    confirmAnswer = true;
    ASSERT_EQ(Run([this](CWatermarkDlg* dialog) {
                  SetUpAndGoOn(dialog);
                  Type(dialog, IDC_WM_OUTPUT, dir.str().c_str());
                  Press(dialog, IDC_WM_APPLY);
              }),
              wxID_OK);
    ASSERT_EQ(questions.size(), 1u);
    // The animated file is left byte for byte.
    EXPECT_EQ(lftest::ReadBytes(animated), before);
    EXPECT_EQ(std::count(doc.m_arrTextSavedFiles.begin(), doc.m_arrTextSavedFiles.end(), animated), 0);
    EXPECT_EQ(doc.m_arrTextSavedFiles.size(), 4u);
    ASSERT_EQ(messages.size(), 1u);
    // The exact text of the message.
    EXPECT_EQ(messages[0], "' " + animated + " '\n was not replaced: it has 6 frames.");
    CLfImage replaced;
    ASSERT_TRUE(replaced.Load((dir / "b.bmp").c_str(), 0));
    EXPECT_FALSE(Changed(replaced, kWhite).empty()) << "the others took the text";
}

TEST_F(WizardTest, StepOneListsQualifyingImagesAndPicksTheTemplate)
{
    // Built and driven without being shown modally.
    CWatermarkTemplateDlg step1;
    step1.SetDocument(doc);
    doc.m_strTextSamplePath = "old";
    ASSERT_TRUE(step1.Build());
    // Build clears the sample path left from before.
    EXPECT_TRUE(doc.m_strTextSamplePath.empty());
    wxListCtrl* list = step1.GetList();
    ASSERT_EQ(list->GetItemCount(), 5);  // no GIF, nothing unselected; "JPG" counts
    EXPECT_EQ(list->GetItemText(4), "e.JPG");
    EXPECT_TRUE(list->IsItemChecked(0));
    // By default the first row is checked and gives the template.
    EXPECT_EQ(step1.GetTemplatePath(), (dir / "a.jpg").string());
    // Moves the single check to row 3.
    step1.ClickRow(3);
    EXPECT_FALSE(list->IsItemChecked(0));
    EXPECT_TRUE(list->IsItemChecked(3));
    step1.ClickColumn(0);  // descending first
    // Names descend: grey.bmp, e.JPG, d.png, b.bmp, a.jpg.
    EXPECT_EQ(list->GetItemText(0), "grey.bmp");
    EXPECT_EQ(doc.m_nSortKey, kSortByName);
    EXPECT_EQ(doc.m_nSortOrder, kSortForward);
    // A second click on the same column reverses the order.
    step1.ClickColumn(0);
    EXPECT_EQ(list->GetItemText(0), "a.jpg");
    EXPECT_EQ(doc.m_nSortOrder, kSortReverse);
    // The picked template keeps its check after the sort.
    EXPECT_EQ(list->GetItemText(2), "d.png");
    EXPECT_TRUE(list->IsItemChecked(2));
    EXPECT_FALSE(list->IsItemChecked(3));
    // Stores the checked row's path as the sample and ends the dialog with OK.
    step1.NextStep();
    EXPECT_EQ(doc.m_strTextSamplePath, (dir / "d.png").string());
    EXPECT_EQ(step1.GetReturnCode(), wxID_OK);
    // Not shown modally, so it is destroyed here.
    step1.Destroy();
}

TEST(WatermarkTemplate, SizesLessThanOneKBApartCompareEqual)
{
    std::vector<CWatermarkTemplateDlg::Row> rows{{"a", 10.2, 0, "a"}, {"b", 10.7, 0, "b"}, {"c", 12.0, 0, "c"}};
    // Column 1 holds the sizes in KB, and false gives descending order here: 12.0 comes first, and
    // 10.2 and 10.7, which are less than one apart, count as equal.
    CWatermarkTemplateDlg::SortRows(rows, 1, false);
    EXPECT_EQ(rows[0].name, "c");
    EXPECT_EQ(rows[1].name, "a");  // equal to b: their order stays
    // Ascending puts 12.0 last.
    CWatermarkTemplateDlg::SortRows(rows, 1, true);
    EXPECT_EQ(rows[2].name, "c");
    // Two decimals and the unit.
    EXPECT_EQ(CWatermarkTemplateDlg::SizeText(1.5), "1.50 KB");
}

TEST_F(WizardTest, TheResultListsTheSavedFiles)
{
    doc.m_strTextOutputFolder = "/out";
    doc.m_arrTextSavedFiles = {"/out/a.jpg", "/out/b.bmp"};
    CWatermarkResultDlg result;
    result.SetDocument(doc);
    ASSERT_TRUE(result.Build());
    ASSERT_EQ(result.GetList()->GetItemCount(), 2);
    // The list shows file names, not full paths.
    EXPECT_EQ(result.GetList()->GetItemText(1), "b.bmp");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(result.FindWindow(DialogControlId(IDC_WMR_FOLDER)))->GetValue(), "/out");
    result.Destroy();
}

}  // namespace
