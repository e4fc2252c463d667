// The reply of the news script: any text gives the six link texts and at most a
// number; each link text, which carries the service's news into markup, lays out
// within the static text's client area.
#include "controls/model/HtmlLayout.h"
#include "fuzz/LfFuzzSupport.h"
#include "upload/model/NewsReply.h"

#include <algorithm>
#include <string>

namespace {

// Every character as wide as half the font's height; a line as high as the font.
class FixedMeasurer : public HtmlTextMeasurer {
public:
    SIZE Measure(std::string_view text, const HtmlFontDesc& font) override
    {
        lffuzz::Check(font.height >= 1 && font.height <= kMaxHtmlFontHeight, "the font height is in range");
        return SIZE{static_cast<int32_t>(std::min<size_t>(text.size(), 1 << 20)) * (font.height / 2 + 1), font.height};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    NewsReply::MaxId(reply);
    const UploadEndpoints at;
    const std::vector<std::string> links = NewsReply::Links(reply, at, 3);
    lffuzz::Check(links.size() == NewsReply::kLinks, "six link texts");
    NewsReply::IsWebLink(reply);

    HtmlLayoutDefaults defaults;
    defaults.font.height = 13;
    constexpr int kWidth = 300, kHeight = 40;
    FixedMeasurer measurer;
    for (const std::string& link : links) {
        const HtmlLayoutResult layout = LayoutHtml(link, defaults, kWidth, kHeight, measurer);
        for (const HtmlTextPiece& piece : layout.pieces)
            lffuzz::Check(piece.y >= 0 && piece.y < kHeight, "text lies inside the client area");
    }
    return 0;
}
