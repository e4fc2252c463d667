#pragma once
// The JPEG-2000 family codec's common picture model: every reader (OpenJPEG for
// JP2 and codestreams, our own for PGX, PNM and Sun raster) delivers its samples
// as components, and one conversion turns components into an image. Belongs to
// CLfImageJAS alone.

#include <cstddef>
#include <cstdint>
#include <vector>

class CLfImage;
class CLfStream;

namespace lfjas {

// One plane of samples, rows top-down, w x h values. A sample s means
// (s + offset) on the scale 0..maxValue.
struct Component {
    const int32_t* data = nullptr;
    uint32_t w = 0;
    uint32_t h = 0;
    uint32_t maxValue = 255;
    int32_t offset = 0;  // 2^(precision - 1) for signed samples
    uint32_t dx = 1;     // sampling step on the picture's grid
    uint32_t dy = 1;
};

// The components of one picture, with the storage of the readers that own theirs.
struct Picture {
    std::vector<Component> components;
    std::vector<std::vector<int32_t>> storage;
    bool ycc = false;   // luma and two chroma components (sYCC)
    bool cmyk = false;  // four ink planes: the fourth is black, not alpha
    std::vector<uint8_t> icc;  // the file's colour profile; empty: none

    // count new owned planes of w x h samples on the scale 0..maxValue, pointed
    // at by their components; storage[i] is plane i.
    void AddPlanes(uint32_t count, uint32_t w, uint32_t h, uint32_t maxValue);
};

// The variants the decoder recognises by their first bytes.
enum class Format { Unknown, JP2, J2K, PGX, PNM, RAS };
Format Sniff(const uint8_t* head, size_t length);

// Our own readers: raise lfcodec::Failure on damage. The planes pass the size gate
// of image before they are allocated.
void ReadPgx(CLfStream* stream, CLfImage& image, Picture& picture);
void ReadPnm(CLfStream* stream, CLfImage& image, Picture& picture);
void ReadRas(CLfStream* stream, CLfImage& image, Picture& picture);

// ---- Tiled codestreams ----------------------------------------------------------------
// OpenJPEG sets up every tile of a codestream's grid (some kilobytes each) before it
// decodes any, so a grid of many small tiles is handed to it in blocks: each block
// becomes a codestream of its own whose picture is that block's area, with the tile
// coordinates of the whole picture, so every tile decodes as it would in one call.

// The most tiles one call of the library sets up.
inline constexpr uint32_t kTilesPerCall = 256;
// Blocks decode side by side on up to this many threads when there are at least
// so many blocks.
inline constexpr unsigned kMaxBlockThreads = 4;
inline constexpr size_t kThreadedMinBlocks = 8;
// What the copies of the headers that every block repeats may add up to: files
// with larger headers go in fewer, larger blocks.
inline constexpr uint64_t kRepeatedHeaderBudget = uint64_t(16) << 20;

// The picture area and tile grid of a codestream's SIZ segment, on the reference grid.
struct TileGrid {
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint32_t tileX0 = 0, tileY0 = 0, tileW = 0, tileH = 0;
    uint32_t columns = 0, rows = 0;
    uint32_t components = 0;
    uint64_t Tiles() const { return uint64_t(columns) * rows; }
};
// Reads the grid from the first bytes of a codestream (SOC, SIZ); false when they
// hold no consistent grid.
bool ReadTileGrid(const uint8_t* data, size_t size, TileGrid& grid);

// Where a codestream's pieces lie in its bytes.
struct Codestream {
    struct Span {
        size_t at = 0, length = 0;
    };
    struct TilePart {
        size_t at = 0, length = 0;  // from its SOT marker to the next tile-part
        uint32_t tile = 0;
    };
    struct Step {
        uint32_t x = 1, y = 1;
    };
    TileGrid grid;
    std::vector<Step> steps;     // each component's sampling steps on the reference grid
    Span siz;                    // SOC and SIZ
    std::vector<Span> header;    // the main header's segments every block repeats
    bool packedHeaders = false;  // PPM: packet headers of all tiles in the main header
    std::vector<TilePart> parts; // in codestream order
};
// Walks the main header and the tile-parts up to the end marker; raises
// lfcodec::Failure on damage.
void ReadCodestream(const uint8_t* data, size_t size, Codestream& codestream);

// A rectangle of the tile grid and the tile-parts (indexes into Codestream::parts)
// it holds.
struct TileBlock {
    uint32_t column = 0, row = 0, columns = 0, rows = 0;
    std::vector<uint32_t> parts;
};
// Blocks of at most kTilesPerCall tiles (more when headerBytes, the bytes each
// block repeats, would pass kRepeatedHeaderBudget), each shrunk to the tiles that
// have data; blocks without data are left out.
std::vector<TileBlock> PlanBlocks(const Codestream& codestream, uint64_t headerBytes);
// The block's area on the reference grid.
void BlockArea(const TileGrid& grid, const TileBlock& block, uint32_t& x0, uint32_t& y0, uint32_t& x1, uint32_t& y1);
// Whether every block holds samples of every component: a block without any of one
// component cannot be decoded on its own.
bool BlocksHoldEveryComponent(const Codestream& codestream, const std::vector<TileBlock>& blocks);
// The block as a codestream of its own.
std::vector<uint8_t> BlockCodestream(const uint8_t* data, const Codestream& codestream, const TileBlock& block);

// The boxes of a JP2 file that a block's own JP2 file repeats (signature, file
// type, header) and where the codestream lies.
struct Jp2Boxes {
    std::vector<Codestream::Span> head;
    int64_t codestream = -1;  // stream position of the first codestream's content
    int64_t codestreamLength = 0;
};
// Walks the top-level boxes from the stream's position, which it restores; false
// without a codestream box.
bool FindJp2Boxes(CLfStream* stream, Jp2Boxes& boxes);
// The head boxes' bytes, read from the stream; ihdrAt: where the image header's
// content lies in them (SIZE_MAX without one).
std::vector<uint8_t> ReadJp2Head(CLfStream* stream, const Jp2Boxes& boxes, size_t& ihdrAt);
// A JP2 file of the head around a block's codestream of w x h pixels.
std::vector<uint8_t> BlockJp2(const std::vector<uint8_t>& head, size_t ihdrAt, const std::vector<uint8_t>& codestream,
                              uint32_t w, uint32_t h);

// Writers of an 8-bit grey (one plane) or 24-bit (three planes) picture given as
// top-down interleaved bytes; false when a write failed.
bool WritePgx(CLfStream* stream, const uint8_t* samples, uint32_t w, uint32_t h);
bool WritePnm(CLfStream* stream, const uint8_t* samples, uint32_t w, uint32_t h, uint32_t channels);
bool WriteRas(CLfStream* stream, const uint8_t* samples, uint32_t w, uint32_t h, uint32_t channels);

}  // namespace lfjas
