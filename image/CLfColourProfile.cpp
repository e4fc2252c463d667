/*
 * Holds an ICC profile's bytes and name, and hands out a picture's profile only when the
 * colour-space field of its header matches the grey or RGB pixels being written.
 */
#include "image/CLfColourProfile.h"

#include "image/CLfImage.h"

#include <cstring>

CLfColourProfile::CLfColourProfile(std::vector<uint8_t> bytes, std::string name)
    : m_bytes(std::move(bytes)), m_name(std::move(name))
{
}

bool CLfColourProfile::Fits(const std::vector<uint8_t>& icc, int components)
{
    constexpr size_t kColourSpaceAt = 16;  // in the profile's 128-byte header
    // Data shorter than the header cannot be read; any component count other than 1 or 3 matches
    // no profile.
    if (icc.size() < 128 || (components != 1 && components != 3))
        return false;
    const char* space = components == 1 ? "GRAY" : "RGB ";
    return std::memcmp(icc.data() + kColourSpaceAt, space, 4) == 0;
}

const CLfColourProfile* CLfColourProfile::For(const CLfImage& image, int components)
{
    const CLfColourProfile* profile = image.info.colourProfile.get();
    return profile && Fits(profile->Bytes(), components) ? profile : nullptr;
}
