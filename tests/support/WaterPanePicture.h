#pragma once
// What the graphical-text preview pane puts on the screen: its drawing, made on a bitmap
// as its paint handler makes it, cut to the part that shows the image.

#include "graphictext/ui/CDlgWaterImageView.h"
#include "image/CLfImage.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace lftest {

inline CLfImage PanePicture(CDlgWaterImageView& pane)
{
    const wxSize size = pane.GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        pane.Render(dc);
    }
    const wxImage drawn = bitmap.ConvertToImage();
    const wxRect draw = pane.GetDrawRect();
    CLfImage picture;
    picture.Create(draw.width, draw.height, 24);
    for (int y = 0; y < draw.height; ++y)
        for (int x = 0; x < draw.width; ++x) {
            RGBQUAD c{};
            c.rgbRed = drawn.GetRed(draw.x + x, draw.y + y);
            c.rgbGreen = drawn.GetGreen(draw.x + x, draw.y + y);
            c.rgbBlue = drawn.GetBlue(draw.x + x, draw.y + y);
            picture.SetPixelColor(x, draw.height - 1 - y, c);  // rows from the bottom
        }
    return picture;
}

}  // namespace lftest
