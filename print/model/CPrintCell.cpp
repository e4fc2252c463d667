/*
 * Holds a cell's decoded picture and a preview made from it at one size; Empty and Fill drop that
 * preview, so the next PreviewImage builds it again from the current picture.
 */
#include "print/model/CPrintCell.h"

#include "image/CLfImage.h"
#include "image/ops/LfFlatten.h"

std::unique_ptr<CLfImage> CPrintCell::DecodePicture(const std::string& path, uint32_t type)
{
    auto picture = std::make_unique<CLfImage>(type);
    picture->info.fitSizeGate = true;
    // A load that reports success but leaves no valid image also gives null.
    if (!picture->Load(path.c_str(), type) || !picture->IsValid())
        return nullptr;
    return picture;
}

CPrintCell::CPrintCell(int imageIndex, std::unique_ptr<CLfImage> image)
    : m_nImageIndex(imageIndex), m_pImage(std::move(image))
{
}

CPrintCell::~CPrintCell() = default;

void CPrintCell::Empty()
{
    m_nImageIndex = kEmptyPlace;
    m_pImage.reset();
    m_pPreview.reset();
}

void CPrintCell::Fill(int imageIndex, std::unique_ptr<CLfImage> image)
{
    m_nImageIndex = imageIndex;
    m_pImage = std::move(image);
    m_pPreview.reset();
}

const CLfImage* CPrintCell::PreviewImage(int width, int height)
{
    if (!m_pImage || width <= 0 || height <= 0)
        return nullptr;
    // The cached preview is reused only at exactly this size; any other size, as after the pane is
    // resized, builds a new one that replaces it.
    if (m_pPreview && m_pPreview->GetWidth() == width && m_pPreview->GetHeight() == height)
        return m_pPreview.get();
    // Resampling is done on scaled, not on m_pImage, which keeps its full size for later sizes.
    CLfImage scaled(*m_pImage, true, true, true);
    // Bilinear or area averaging: the picture is reduced to a few hundred pixels.
    if (!scaled.Resample(width, height, 3))
        return nullptr;
    // Transparent parts show as they will print: white paper.
    auto preview = std::make_unique<CLfImage>();
    // On any failure the old preview stays in m_pPreview; it is replaced only once a new one is
    // complete.
    if (!LfFlatten(scaled, *preview, kLfPaperWhite))
        return nullptr;
    m_pPreview = std::move(preview);
    return m_pPreview.get();
}
