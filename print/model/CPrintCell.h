#pragma once
// One place in the print window's sequence of images: an image of the current folder
// with its decoded picture, or an empty place left by Remove Image.

#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class CLfImage;

class CPrintCell {
public:
    // The image index of a place whose image was removed.
    static constexpr int kEmptyPlace = -1000;

    // The picture of a file for a cell, with the type its extension gives; null when it
    // does not decode. A photo too large to hold whole comes back reduced: a cell prints
    // it far smaller than that anyway.
    static std::unique_ptr<CLfImage> DecodePicture(const std::string& path, uint32_t type);

    CPrintCell(int imageIndex, std::unique_ptr<CLfImage> image);
    virtual ~CPrintCell();
    CPrintCell(const CPrintCell&) = delete;
    CPrintCell& operator=(const CPrintCell&) = delete;

    bool IsEmptyPlace() const { return m_nImageIndex == kEmptyPlace; }
    // Makes this an empty place; its position and selection stay.
    void Empty();
    // Fills the place with another image of the folder.
    void Fill(int imageIndex, std::unique_ptr<CLfImage> image);

    // The picture resampled for the preview at width x height, made on first use at
    // that size: a page is repainted far more often than its pane changes size.
    const CLfImage* PreviewImage(int width, int height);

    int m_nImageIndex;      // index in the current folder's images, or kEmptyPlace
    RECT m_rcCell{};        // pane pixels, as last painted
    bool m_bSelected = false;
    std::unique_ptr<CLfImage> m_pImage;  // null when the file did not decode

private:
    std::unique_ptr<CLfImage> m_pPreview;
};
