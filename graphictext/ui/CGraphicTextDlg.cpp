/*
 * The settings dialog for graphical text: it copies its controls into m_settings (ReadControls)
 * and back (WriteControls), renders previews into a CDlgWaterImageView pane, and runs longer jobs
 * on m_worker while a timer copies the worker's progress into a gauge. Every control is found by
 * an id from GraphicTextControlIds and may be absent, so each use checks for null. AttachControls
 * must run once the controls exist, and SetupPreview must run before any preview: until it creates
 * the pane, RenderAtPosition only reads the controls. While WriteControls runs, m_writing is set
 * so the change handlers ignore the values it writes.
 */
#include "graphictext/ui/CGraphicTextDlg.h"

#include "graphictext/ui/CWxTextRasterizer.h"
#include "controls/CColorButton.h"
#include "controls/CExtFontDialog.h"
#include "controls/DialogTemplate.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>

namespace {

constexpr const char* kUnits[] = {"Pixels", "Percent"};

// Null when the id is 0 (the layout has no such control) or when the window found is not a T.
template <class T>
T* Find(const wxWindow& dialog, int id)
{
    return id ? dynamic_cast<T*>(dialog.FindWindow(DialogControlId(id))) : nullptr;
}

wxString Text(const std::string& utf8) { return wxString::FromUTF8(utf8); }

// The default font chooser: the extended font dialog, symbol fonts left out.
bool RunFontDialog(GraphicTextSettings& settings, wxWindow* parent)
{
    // The chooser opens at the last chosen height, or at 16 when none was chosen, and never below
    // 1; a chosen height of -5, for example, opens at 1.
    wxFont initial(wxFontInfo(wxSize(0, std::max(1, settings.fontChooserHeight ? settings.fontChooserHeight : 16)))
                       .FaceName(Text(settings.fontFace)));
    CExtFontDialog dialog(&initial, 0, parent);
    dialog.m_strCaption = "Choose Font";
    dialog.m_nFaceFilter = kFaceNoSymbol;
    // A cancelled dialog leaves the settings untouched and returns false, so the caller keeps the
    // old face label.
    if (dialog.DoModal() != wxID_OK)
        return false;
    settings.fontFace = dialog.GetFaceName().ToStdString(wxConvUTF8);
    settings.fontChooserHeight = dialog.GetChosenHeight();
    return true;
}

std::optional<COLORREF> RunColourDialog(wxWindow* parent)
{
    wxColourDialog dialog(parent);
    // Cancel yields no colour, which ChooseColour treats as nothing to do.
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    const wxColour c = dialog.GetColourData().GetColour();
    return RGB(c.Red(), c.Green(), c.Blue());
}

}  // namespace

// Both choosers start as the dialogs above; they are held as callables, so they can be swapped for
// others.
CGraphicTextDlg::CGraphicTextDlg(const GraphicTextControlIds& ids, const TextStyle& style)
    : m_ids(ids), m_style(style), m_fontChooser(RunFontDialog), m_colourChooser(RunColourDialog)
{
}

// Stops and joins the worker so its thread has ended before the dialog's members are destroyed.
CGraphicTextDlg::~CGraphicTextDlg() { m_worker.StopAndJoin(); }

wxWindow* CGraphicTextDlg::GetControl(int id) const { return FindWindow(DialogControlId(id)); }

void CGraphicTextDlg::AttachControls()
{
    m_text = Find<wxTextCtrl>(*this, m_ids.text);
    m_height = Find<wxTextCtrl>(*this, m_ids.height);
    m_unit = Find<wxControlWithItems>(*this, m_ids.unit);
    m_charSpacing = Find<wxTextCtrl>(*this, m_ids.charSpacing);
    m_lineSpacing = Find<wxTextCtrl>(*this, m_ids.lineSpacing);
    m_slider = Find<wxSlider>(*this, m_ids.slider);
    m_visibility = Find<wxTextCtrl>(*this, m_ids.visibility);
    m_centre = Find<wxCheckBox>(*this, m_ids.centre);
    m_underline = Find<wxCheckBox>(*this, m_ids.underline);
    m_faceLabel = Find<wxStaticText>(*this, m_ids.faceLabel);
    // Height takes at most two digits and the spacings at most three; the visibility field has no
    // digit filter, so ReadControls clamps its value instead.
    if (m_height)
        m_height->SetMaxLength(2);
    for (wxTextCtrl* edit : {m_height, m_charSpacing, m_lineSpacing}) {
        if (edit)
            edit->SetValidator(wxTextValidator(wxFILTER_DIGITS));
    }
    for (wxTextCtrl* edit : {m_charSpacing, m_lineSpacing}) {
        if (edit)
            edit->SetMaxLength(3);
    }
    if (m_slider) {
        m_slider->SetRange(0, 100);
        m_slider->SetTickFreq(1);
    }
    if (auto* spin = Find<wxSpinButton>(*this, m_ids.visibilitySpin))
        spin->SetRange(0, 100);
    // The existing button is wrapped in a CColorButton; if subclassing fails, the wrapper is
    // deleted and not kept.
    if (wxWindow* button = GetControl(m_ids.colour)) {
        auto* colour = new CColorButton();
        if (colour->SubclassControl(button))
            m_colourButton = colour;
        else
            delete colour;
    }

    // These handlers receive events from every control of their kind, so each one filters by id;
    // only the spin handlers are bound to one id.
    Bind(wxEVT_TEXT, &CGraphicTextDlg::OnText, this);
    Bind(wxEVT_SCROLL_THUMBRELEASE, &CGraphicTextDlg::OnSlider, this);
    Bind(wxEVT_SCROLL_CHANGED, &CGraphicTextDlg::OnSlider, this);
    Bind(wxEVT_BUTTON, &CGraphicTextDlg::OnButton, this);
    Bind(wxEVT_CHECKBOX, &CGraphicTextDlg::OnCheck, this);
    Bind(wxEVT_CHOICE, &CGraphicTextDlg::OnUnit, this);
    Bind(wxEVT_COMBOBOX, &CGraphicTextDlg::OnUnit, this);
    if (m_ids.heightSpin)
        Bind(wxEVT_SPIN, &CGraphicTextDlg::OnHeightSpin, this, DialogControlId(m_ids.heightSpin));
    Bind(wxEVT_SPIN, &CGraphicTextDlg::OnVisibilitySpin, this, DialogControlId(m_ids.visibilitySpin));
    Bind(wxEVT_BUTTON, &CGraphicTextDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CGraphicTextDlg::OnClose, this);
    m_progressTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &CGraphicTextDlg::OnProgressTimer, this);
    // The step control stays disabled until the first preview enables it.
    WriteControls();
    EnableStep(false);
}

void CGraphicTextDlg::ReadControls()
{
    if (m_text) {
        // The text holds at most 81 characters; a multi-line field keeps no limit itself.
        wxString value = m_text->GetValue();
        // The shortened text is written back with m_writing set, so OnText ignores the change, and
        // the caret moves to the end of the field.
        if (value.length() > GraphicTextSettings::kMaxTextLength) {
            value.Truncate(GraphicTextSettings::kMaxTextLength);
            m_writing = true;
            m_text->ChangeValue(value);
            m_text->SetInsertionPointEnd();
            m_writing = false;
        }
        m_settings.text = value.ToStdString(wxConvUTF8);
    }
    // The edit's own line ends are line feeds: the text keeps the pair.
    std::string withPairs;
    // Each lone line feed gets a carriage return before it, and existing pairs are kept: "a\nb"
    // becomes "a\r\nb", while "a\r\nb" is unchanged. Run again on the stored text, it changes
    // nothing.
    for (char c : m_settings.text) {
        if (c == '\n' && (withPairs.empty() || withPairs.back() != '\r'))
            withPairs += '\r';
        withPairs += c;
    }
    m_settings.text = withPairs;
    if (m_height)
        m_settings.heightText = m_height->GetValue().ToStdString(wxConvUTF8);
    // A combo box gives its typed value and a choice its selected string; with nothing selected,
    // the unit keeps its old value.
    if (auto* combo = dynamic_cast<wxComboBox*>(m_unit))
        m_settings.unit = combo->GetValue().ToStdString(wxConvUTF8);
    else if (m_unit && m_unit->GetSelection() != wxNOT_FOUND)
        m_settings.unit = m_unit->GetString(m_unit->GetSelection()).ToStdString(wxConvUTF8);
    if (m_charSpacing)
        m_settings.charSpacingText = m_charSpacing->GetValue().ToStdString(wxConvUTF8);
    if (m_lineSpacing)
        m_settings.lineSpacingText = m_lineSpacing->GetValue().ToStdString(wxConvUTF8);
    // Whatever the field holds, visibility ends up in 0..100.
    if (m_visibility)
        m_settings.visibility = std::clamp(GraphicTextSettings::LeadingInt(m_visibility->GetValue().ToStdString()), 0, 100);
    if (m_centre)
        m_settings.centred = m_centre->GetValue();
    if (m_underline)
        m_settings.underline = m_underline->GetValue();
}

void CGraphicTextDlg::WriteControls()
{
    m_writing = true;
    // A field is changed only when its value differs, so an unchanged field keeps its caret.
    auto write = [](wxTextCtrl* edit, const std::string& value) {
        if (edit && edit->GetValue() != Text(value))
            edit->ChangeValue(Text(value));
    };
    // Carriage returns are dropped for the edit, undoing the pairing that ReadControls adds.
    std::string shown;
    for (char c : m_settings.text)
        if (c != '\r')
            shown += c;
    write(m_text, shown);
    write(m_height, m_settings.heightText);
    write(m_charSpacing, m_settings.charSpacingText);
    write(m_lineSpacing, m_settings.lineSpacingText);
    write(m_visibility, std::to_string(m_settings.visibility));
    if (auto* combo = dynamic_cast<wxComboBox*>(m_unit))
        combo->ChangeValue(Text(m_settings.unit));
    else if (m_unit)
        m_unit->SetSelection(m_unit->FindString(Text(m_settings.unit)));
    if (m_slider)
        m_slider->SetValue(m_settings.visibility);
    if (m_centre)
        m_centre->SetValue(m_settings.centred);
    if (m_underline)
        m_underline->SetValue(m_settings.underline);
    if (m_faceLabel)
        m_faceLabel->SetLabel(Text(m_settings.fontFace));
    if (m_colourButton)
        m_colourButton->SetColors(m_settings.colour, m_settings.colour, m_settings.colour);
    m_writing = false;
    // Runs after m_writing is cleared; the height arrows' range follows the unit just written.
    ApplyUnitLimits();
}

void CGraphicTextDlg::ApplyUnitLimits()
{
    if (auto* spin = Find<wxSpinButton>(*this, m_ids.heightSpin))
        spin->SetRange(0, m_settings.unit == "Percent" ? 25 : 99);
    SyncSpins();
}

// The arrows count from what their field shows, as a field's buddy does: each holds its
// field's number (within its range) whenever the field changes.
void CGraphicTextDlg::SyncSpins()
{
    const auto hold = [this](int id, int value) {
        auto* spin = id ? Find<wxSpinButton>(*this, id) : nullptr;
        if (!spin)
            return;
        // A number outside the arrows' range is held at the nearest end, and the arrows are set
        // only when their value changes.
        value = std::clamp(value, spin->GetMin(), spin->GetMax());
        if (spin->GetValue() != value)
            spin->SetValue(value);
    };
    if (m_height)
        hold(m_ids.heightSpin, GraphicTextSettings::LeadingInt(m_height->GetValue().ToStdString(wxConvUTF8)));
    if (m_visibility)
        hold(m_ids.visibilitySpin, GraphicTextSettings::LeadingInt(m_visibility->GetValue().ToStdString(wxConvUTF8)));
}

void CGraphicTextDlg::SetupPreview(const CLfImage& image)
{
    const int W = image.GetWidth();
    const int H = image.GetHeight();
    // Without a preview frame control, the pane is placed from this fixed point.
    wxPoint base(370, 19);
    if (wxWindow* frame = GetControl(m_ids.previewBox))
        base = frame->GetPosition();
    wxRect box(base, wxSize(300, 230));
    // Wide images get a 300x230 pane 81 rows below the base; others get a 230x300 pane offset by
    // (20, 19).
    if (W > H) {
        box.y = base.y + 81;
    } else {
        box = wxRect(base.x + 20, base.y + 19, 230, 300);
    }
    // Wide images move the hint labels down to the pane, centred over it and as wide as
    // their text needs.
    if (W > H) {
        int top = base.y + 46;
        for (int id : {m_ids.dragLabel, m_ids.centredLabel}) {
            if (wxWindow* label = GetControl(id)) {
                const wxSize best = label->GetBestSize();
                label->SetSize(box.x + (box.width - best.x) / 2, top, best.x, best.y);
                top += best.y;
            }
        }
    }
    // Images are only ever shrunk, never enlarged. For 1200x600 in the 300x230 box, both sides are
    // too big and the factor is min(0.25, 0.383) = 0.25, giving 300x150 drawn at (0, 40); a
    // 200x100 image keeps factor 1 and is centred at (50, 65).
    float factor = 1.0f;
    const bool wider = W > box.width;
    const bool higher = H > box.height;
    if (wider && higher)
        factor = std::min(float(box.width) / W, float(box.height) / H);
    else if (wider)
        factor = float(box.width) / W;
    else if (higher)
        factor = float(box.height) / H;
    const int w = std::max(1, static_cast<int>(W * factor));
    const int h = std::max(1, static_cast<int>(H * factor));
    const wxRect draw((box.width - w) / 2, (box.height - h) / 2, w, h);
    // m_reduced is resampled only when its size changed; m_clean keeps it without text for drags,
    // and m_working receives each preview rendering.
    m_reduced.Copy(image);
    if (w != W || h != H)
        m_reduced.Resample(w, h, m_style.resampleMode);
    m_clean.Copy(m_reduced);
    m_working.Copy(m_reduced);
    // The client area grows to hold the pane when the layout's font made it smaller.
    const wxSize client = GetClientSize();
    if (client.x < box.GetRight() + 12 || client.y < box.GetBottom() + 12)
        SetClientSize(std::max(client.x, box.GetRight() + 12), std::max(client.y, box.GetBottom() + 12));
    // The pane is a child window of the dialog, and wx destroys it along with its parent.
    m_pane = new CDlgWaterImageView(this, box, draw, m_style.rule);
    m_pane->SetShownImage(&m_reduced);
    m_pane->SetCleanImage(&m_clean);
    m_pane->Show();
}

void CGraphicTextDlg::EnableStep(bool enable)
{
    if (wxWindow* step = GetControl(m_ids.step))
        step->Enable(enable);
}

void CGraphicTextDlg::RenderAtPosition()
{
    // Reading first keeps the settings current even when there is no pane yet.
    ReadControls();
    if (!m_pane)
        return;
    EnableStep(false);
    CWxTextRasterizer rasterizer;
    PreviewRendering out;
    // A centred block is placed by the rendering itself, so dragging is turned off; a free block
    // can be dragged from where the rendering puts it.
    if (m_settings.centred) {
        m_pane->DisableDrag();
        out = RenderCentredPreview(m_reduced, m_working, m_settings, m_pane->Position(), rasterizer, m_style);
    } else {
        m_pane->EnableDrag();
        out = RenderFreePreview(m_reduced, m_working, m_settings, m_pane->Position(), rasterizer, m_style);
    }
    // The percentage cap may have rewritten the height.
    WriteControls();
    // holdsText tells the pane that m_working already has the text in it, so the pane does not
    // blend it a second time.
    m_pane->SetShownImage(&m_working, true);
    m_pane->SetRaster(out.raster, out.blockWidth, out.blockHeight, out.metrics, m_settings.colour,
                      m_settings.visibility);
    m_pane->RenderPreview();
    m_previewed = true;
    // The colour is recorded so ChooseColour can skip a preview that would not change anything.
    m_previewColour = m_settings.colour;
    // The step control is enabled again even when the rasterizer refused a line.
    EnableStep(true);
}

void CGraphicTextDlg::ChooseFont()
{
    // The chooser reads the current settings; the preview is rendered again even when the chooser
    // is cancelled.
    WriteControls();
    if (m_fontChooser && m_fontChooser(m_settings, this) && m_faceLabel)
        m_faceLabel->SetLabel(Text(m_settings.fontFace));
    WriteControls();
    RenderAtPosition();
}

void CGraphicTextDlg::ChooseColour()
{
    const std::optional<COLORREF> colour = m_colourChooser ? m_colourChooser(this) : std::nullopt;
    if (!colour)
        return;
    m_settings.colour = *colour;
    if (m_colourButton) {
        m_colourButton->SetColors(*colour, *colour, *colour);
        m_colourButton->Refresh();
    }
    // ReadControls never reads the colour, so the colour set here survives the re-render; the
    // preview is skipped only when one exists in this same colour.
    if (!m_previewed || *colour != m_previewColour)
        RenderAtPosition();
}

bool CGraphicTextDlg::StartWorker(CTextWorker::Job job, std::function<void()> finished)
{
    return m_worker.Start(std::move(job), std::move(finished));
}

void CGraphicTextDlg::FollowProgress(wxGauge* bar)
{
    m_progressBar = bar;
    // While a bar is followed, the timer polls the worker every 50 ms; a null bar stops the
    // polling.
    if (bar)
        m_progressTimer.Start(50);
    else
        m_progressTimer.Stop();
}

void CGraphicTextDlg::OnProgressTimer(wxTimerEvent&)
{
    if (!m_progressBar)
        return;
    // The range is at least 1 so the gauge never gets an empty range, and the position is kept
    // within it.
    const int range = std::max(1, m_worker.m_progressRange.load());
    m_progressBar->SetRange(range);
    m_progressBar->SetValue(std::clamp(m_worker.m_progressPos.load(), 0, range));
}

void CGraphicTextDlg::OnText(wxCommandEvent& event)
{
    // Skipped first, so default handling continues even for events that are ignored here.
    event.Skip();
    if (m_writing)
        return;
    if (event.GetId() == DialogControlId(m_ids.visibility)) {
        OnVisibilityText(event);
        return;
    }
    ReadControls();
    SyncSpins();
}

void CGraphicTextDlg::OnVisibilityText(wxCommandEvent&)
{
    ReadControls();
    // An empty field does not move the slider, so clearing the field to retype it leaves the
    // slider in place.
    if (m_visibility && !m_visibility->GetValue().empty() && m_slider)
        m_slider->SetValue(m_settings.visibility);
    SyncSpins();
}

void CGraphicTextDlg::OnSlider(wxScrollEvent& event)
{
    event.Skip();
    // Thumb-release and changed events both arrive here; events from other sliders are ignored.
    if (m_writing || !m_slider || event.GetId() != m_slider->GetId())
        return;
    ReadControls();
    // The slider's value overrides the one just read from the field, and WriteControls then shows
    // it in the field and the arrows.
    m_settings.visibility = m_slider->GetValue();
    WriteControls();
}

void CGraphicTextDlg::OnVisibilitySpin(wxSpinEvent& event)
{
    m_settings.visibility = std::clamp(event.GetPosition(), 0, 100);
    WriteControls();
}

void CGraphicTextDlg::OnHeightSpin(wxSpinEvent& event)
{
    // Reading first makes the unit current, so the limit matches it.
    ReadControls();
    const int limit = m_settings.unit == "Percent" ? 25 : 99;
    m_settings.heightText = std::to_string(std::clamp(event.GetPosition(), 0, limit));
    WriteControls();
}

void CGraphicTextDlg::OnUnit(wxCommandEvent&)
{
    if (m_writing)
        return;
    ReadControls();
    // Switching to Percent cuts a height above 25 to "25" (for example "40" becomes "25");
    // switching back to pixels leaves the value as it is.
    if (m_settings.unit == "Percent" && GraphicTextSettings::LeadingReal(m_settings.heightText) > 25)
        m_settings.heightText = "25";
    WriteControls();
}

void CGraphicTextDlg::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == DialogControlId(m_ids.preview))
        RenderAtPosition();
    else if (id == DialogControlId(m_ids.font))
        ChooseFont();
    else if (id == DialogControlId(m_ids.colour))
        ChooseColour();
    else
        event.Skip();
}

void CGraphicTextDlg::OnCheck(wxCommandEvent& event)
{
    event.Skip();
    const int id = event.GetId();
    if (id != DialogControlId(m_ids.centre) && id != DialogControlId(m_ids.underline))
        return;
    ReadControls();
    // Checking a box re-renders only when there is text, or when m_previewEmptyText allows a
    // preview of empty text.
    if (m_previewEmptyText || !m_settings.text.empty())
        RenderAtPosition();
}

void CGraphicTextDlg::CancelDialog()
{
    m_cancelled = true;
    if (IsWorking()) {
        // The dialog ends when the worker has stopped and been joined.
        StopWorker();
        return;
    }
    EndWith(wxID_CANCEL);
}

void CGraphicTextDlg::OnCancel(wxCommandEvent&) { CancelDialog(); }

void CGraphicTextDlg::OnClose(wxCloseEvent& event)
{
    // When the close cannot be vetoed, the worker is stopped and joined right here and the close
    // goes ahead.
    if (!event.CanVeto()) {
        m_worker.StopAndJoin();
        event.Skip();
        return;
    }
    // Otherwise the close takes the same path as Cancel, so a running job is stopped before the
    // dialog ends.
    event.Veto();
    CancelDialog();
}
