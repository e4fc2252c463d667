#pragma once
// The multi-picture index of a JPEG: an APP2 segment whose body is "MPF\0" and then
// TIFF-structured data. Its index directory lists every image of the file, the first one
// (the picture the JPEG decoder shows) and those stored after its end (a phone's gain map,
// depth map or large preview), each by size and by offset from the index's TIFF header.
// The offsets are those of the file the index was read from: a file written anew points
// them at the images again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lfmpf {

// One listed image: its byte count, and where it starts counted from the index's TIFF
// header (0 for the first image).
struct Entry {
    uint32_t size = 0;
    uint32_t offset = 0;
};

// Whether an APP2 body is an index segment ("MPF\0" first).
bool IsIndex(std::span<const uint8_t> body);

// The images an index body lists, the first one first; nothing when the index cannot be
// walked (no TIFF header, no entry list inside the body, or an image count that disagrees
// with it).
std::optional<std::vector<Entry>> Entries(std::span<const uint8_t> body);

// Points the entries of an index body at a file written anew: the first image of
// firstSize bytes from the file's start, then the other images one after the other right
// behind it, of the sizes given (one for each entry after the first). tiffAt: where the
// body's TIFF header lies in the new file. Every other byte of the body stays. False (body
// unchanged) when the index cannot be walked, the sizes do not match its entries, or an
// offset does not fit 32 bits.
bool PointAt(std::span<uint8_t> body, uint64_t tiffAt, uint64_t firstSize, const std::vector<uint32_t>& sizes);

// Where the body of the first index segment of a JPEG's head lies: from the file's start,
// and its length.
struct Found {
    size_t at = 0;
    size_t size = 0;
};
std::optional<Found> FindIndex(std::span<const uint8_t> jpeg);

}  // namespace lfmpf
