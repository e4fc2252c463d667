#pragma once
// The ICC colour profile of a picture, whichever file it came from. The readers of every
// format that holds one fill it (CLfImageInfo::colourProfile), and every writer of a
// format that holds one (PNG iCCP, TIFF tag 34675, JPEG APP2) writes it where it
// describes the pixels written, so the colours read the same in any format. Copies of a
// picture share it; nobody changes it in place.

#include <cstdint>
#include <string>
#include <vector>

class CLfImage;

class CLfColourProfile {
public:
    explicit CLfColourProfile(std::vector<uint8_t> bytes, std::string name = {});

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    // The name a PNG gave it; empty when the file gave none.
    const std::string& Name() const { return m_name; }

    // Whether a profile describes pixels of the given colour components (1: grey, 3:
    // RGB) by its colour space: a CMYK file's profile does not describe the RGB picture
    // decoded from it, and would make colour-managed viewers show it wrong.
    static bool Fits(const std::vector<uint8_t>& icc, int components);

    // The picture's profile when it describes pixels written with the given colour
    // components; null when the picture has none or one of other colours. What every
    // writer asks before it writes one.
    static const CLfColourProfile* For(const CLfImage& image, int components);

private:
    std::vector<uint8_t> m_bytes;
    std::string m_name;
};
