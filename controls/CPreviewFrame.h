#pragma once
// The print preview window. The toolkit sizes it to the page only once it is initialised,
// after it has been placed for its smaller default size, so a tall page left its lower
// part below the screen: once sized, it is centred on its display and fitted onto it.
// Its Print button prints through the desktop's print dialog and says why when nothing
// was printed (the toolkit's own Print drops the printer's result).

#include <wx/print.h>

#include <functional>
#include <string>

class CPreviewFrame : public wxPreviewFrame {
public:
    using MessageSink = std::function<void(const std::string& text)>;

    CPreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent, const wxString& title);

    void Initialize() override;
    // Where the reason a print failed goes; a message box without one.
    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }
    // What the Print button does.
    void Print();

protected:
    void CreateControlBar() override;

private:
    MessageSink m_messageSink;
};
