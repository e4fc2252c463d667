// Tiled codestreams split into blocks of tiles for the library (see
// CLfImageJAS_priv.h): the SIZ grid, the walk of the main header and tile-parts,
// the plan of blocks and each block's own codestream or JP2 file.

#include "image/CLfStream.h"
#include "image/codecs/CLfImageJAS_priv.h"
#include "image/codecs/LfCodecIo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace lfjas {

namespace {

constexpr uint16_t kSoc = 0xFF4F, kSiz = 0xFF51, kTlm = 0xFF55, kPlm = 0xFF57, kPpm = 0xFF60, kCom = 0xFF64,
                   kSot = 0xFF90, kEoc = 0xFFD9;
// SOT, its length field (10), tile, tile-part length, tile-part index and count.
constexpr size_t kSotBytes = 12;
// A tile-part holds its SOT segment and SOD at least.
constexpr size_t kSmallestTilePart = kSotBytes + 2;
// Fields of the SIZ segment, counted from SOC.
constexpr size_t kXsiz = 8, kYsiz = 12, kXOsiz = 16, kYOsiz = 20, kXTOsiz = 32, kYTOsiz = 36, kCsiz = 40;
// The library's limit (the tile index of a tile-part has 16 bits).
constexpr uint64_t kMostTiles = 65535;

// Reads big-endian values, so the bytes FF 4F give 0xFF4F (kSoc), and Big32 joins two such halves.
uint32_t Big16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t Big32(const uint8_t* p) { return Big16(p) << 16 | Big16(p + 2); }

// Writes only the low 16 bits of v, high byte first; any higher bits are dropped, which is why
// SetBig32 shifts before its first call.
void SetBig16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void SetBig32(uint8_t* p, uint32_t v)
{
    SetBig16(p, v >> 16);
    SetBig16(p + 2, v);
}

// Rounds the quotient up, e.g. a = 1000, b = 256 gives 1255 / 256 = 4; the result is cut to 32
// bits.
uint32_t CeilDiv(uint64_t a, uint64_t b) { return uint32_t((a + b - 1) / b); }

// A box header read from the stream at `at`: its type and content span (to the end
// of the stream for a length of 0); false when it cannot be read or leaves the stream.
bool ReadBox(CLfStream* stream, int64_t at, int64_t size, uint32_t& type, int64_t& content, int64_t& end)
{
    // Room for the 8-byte box header and the 8-byte extended length that follows when the length
    // field is 1.
    uint8_t head[16];
    if (!stream->Seek(at, CLfStream::kSeekSet) || stream->Read(head, 1, 8) != 8)
        return false;
    uint64_t length = Big32(head);
    type = Big32(head + 4);
    content = at + 8;
    // A length of 1 means a 64-bit length follows the type, so the content starts 16 bytes after
    // at instead of 8.
    if (length == 1) {
        if (stream->Read(head + 8, 1, 8) != 8)
            return false;
        length = uint64_t(Big32(head + 8)) << 32 | Big32(head + 12);
        content += 8;
    } else if (length == 0) {
        end = size;
        return true;
    }
    // The length must cover the box's own header and stay inside the stream, e.g. at = 100 and
    // size = 150 rejects any length above 50.
    if (length < uint64_t(content - at) || length > uint64_t(size - at))
        return false;
    end = at + int64_t(length);
    return true;
}

}  // namespace

bool ReadTileGrid(const uint8_t* data, size_t size, TileGrid& grid)
{
    // 42 bytes reach the two-byte component count at offset 40; the tile sizes at 24 and 28 have
    // no named constant.
    if (size < kCsiz + 2 || Big16(data) != kSoc || Big16(data + 2) != kSiz)
        return false;
    grid.x1 = Big32(data + kXsiz);
    grid.y1 = Big32(data + kYsiz);
    grid.x0 = Big32(data + kXOsiz);
    grid.y0 = Big32(data + kYOsiz);
    grid.tileW = Big32(data + 24);
    grid.tileH = Big32(data + 28);
    grid.tileX0 = Big32(data + kXTOsiz);
    grid.tileY0 = Big32(data + kYTOsiz);
    grid.components = Big16(data + kCsiz);
    // The first tile holds the picture's first sample.
    if (grid.x0 >= grid.x1 || grid.y0 >= grid.y1 || grid.tileW == 0 || grid.tileH == 0 || grid.tileX0 > grid.x0 ||
        grid.tileY0 > grid.y0 || uint64_t(grid.tileX0) + grid.tileW <= grid.x0 ||
        uint64_t(grid.tileY0) + grid.tileH <= grid.y0)
        return false;
    // Columns are counted from the tile origin, not from x0: tileX0 = 0, x1 = 1000, tileW = 256
    // gives 4. The checks above keep tileX0 <= x0 < x1, so the subtraction cannot wrap.
    grid.columns = CeilDiv(grid.x1 - grid.tileX0, grid.tileW);
    grid.rows = CeilDiv(grid.y1 - grid.tileY0, grid.tileH);
    return true;
}

void ReadCodestream(const uint8_t* data, size_t size, Codestream& codestream)
{
    if (!ReadTileGrid(data, size, codestream.grid))
        lfcodec::Fail("JPEG-2000 codestream without a picture size");
    const TileGrid& grid = codestream.grid;
    // Every later tile index is checked against this count, and it keeps the renumbered indexes
    // that BlockCodestream writes within 16 bits.
    if (grid.Tiles() > kMostTiles)
        lfcodec::Fail("JPEG-2000 grid of %llu tiles", (unsigned long long)grid.Tiles());
    // The segment holds the fields read above and three bytes a component.
    const uint32_t sizLength = Big16(data + 4);
    // With 3 components the segment length must be 47, so SIZ ends at byte 4 + 47 = 51.
    if (grid.components == 0 || sizLength != 38 + 3 * grid.components)
        lfcodec::Fail("JPEG-2000 SIZ segment of %u bytes for %u components", sizLength, grid.components);
    // SOC and the SIZ marker take 4 bytes; the length field counts itself and the rest. siz then
    // spans the bytes from 0 up to here.
    size_t at = 4 + sizLength;
    if (at > size)
        lfcodec::Fail("JPEG-2000 SIZ segment ends after the file");
    codestream.siz = {0, at};
    for (uint32_t i = 0; i < grid.components; ++i) {
        // The per-component triples start after Csiz, at byte 42. A step of 0 is rejected because
        // BlocksHoldEveryComponent divides by it.
        const uint8_t* component = data + kCsiz + 2 + 3 * size_t(i);  // precision, steps across and down
        if (component[1] == 0 || component[2] == 0)
            lfcodec::Fail("JPEG-2000 component %u sampled every %u x %u", i, component[1], component[2]);
        codestream.steps.push_back({component[1], component[2]});
    }

    // The main header, up to the first tile-part. Comments and the lengths of
    // tile-parts or packets are left out of the blocks: none of them decodes.
    for (;;) {
        // at never passes size: it is checked above, and each segment length is at most size - at,
        // so this subtraction cannot wrap.
        if (size - at < 4)
            lfcodec::Fail("JPEG-2000 main header ends at byte %zu", at);
        const uint32_t marker = Big16(data + at);
        if (marker == kSot)
            break;
        const size_t length = 2 + Big16(data + at + 2);
        // The length counts the marker and the length field, hence at least 4.
        if (marker < 0xFF30 || length < 4 || length > size - at)
            lfcodec::Fail("JPEG-2000 main header: marker 0x%04X of %zu bytes at byte %zu", marker, length, at);
        // PPM stays among the repeated segments; the flag only records that packet headers live in
        // the main header.
        if (marker == kPpm)
            codestream.packedHeaders = true;
        // The spans keep header order, and BlockCodestream copies them in that order.
        if (marker != kTlm && marker != kPlm && marker != kCom)
            codestream.header.push_back({at, length});
        at += length;
    }

    // The tile-parts, each to the next; a length of 0 runs to the end marker.
    const size_t end = size >= 2 && Big16(data + size - 2) == kEoc ? size - 2 : size;
    for (;;) {
        if (size - at < 2)
            lfcodec::Fail("JPEG-2000 codestream ends at byte %zu without its end marker", at);
        const uint32_t marker = Big16(data + at);
        if (marker == kEoc)
            break;
        if (marker != kSot || size - at < kSotBytes || Big16(data + at + 2) != 10)
            lfcodec::Fail("JPEG-2000 tile-part expected at byte %zu, marker 0x%04X found", at, marker);
        const uint32_t tile = Big16(data + at + 4);
        const uint32_t declared = Big32(data + at + 6);
        // With declared = 0, end = 5000 and at = 4000, the length is 1000; when end <= at it is 0,
        // which the size check below rejects.
        const size_t length = declared != 0 ? declared : end > at ? end - at : 0;
        if (tile >= grid.Tiles())
            lfcodec::Fail("JPEG-2000 tile-part of tile %u in a grid of %llu tiles", tile,
                          (unsigned long long)grid.Tiles());
        // The length must fit 32 bits because BlockCodestream writes it back into the tile-part's
        // length field.
        if (length < kSmallestTilePart || length > size - at || length > UINT32_MAX)
            lfcodec::Fail("JPEG-2000 tile-part of %zu bytes at byte %zu, %zu left", length, at, size - at);
        // One tile may own several parts; each keeps its own entry in codestream order.
        codestream.parts.push_back({at, length, tile});
        at += length;
    }
}

std::vector<TileBlock> PlanBlocks(const Codestream& codestream, uint64_t headerBytes)
{
    const TileGrid& grid = codestream.grid;
    if (grid.Tiles() == 0)
        return {};
    // A block is a run of whole rows of the grid, or part of one row.
    const uint64_t blocksAllowed = std::max<uint64_t>(1, kRepeatedHeaderBudget / std::max<uint64_t>(1, headerBytes));
    const uint64_t perBlock =
        std::max<uint64_t>(kTilesPerCall, (grid.Tiles() + blocksAllowed - 1) / blocksAllowed);
    // For 100 columns and 256 tiles a block, each block takes 2 whole rows; for 1000 columns each
    // row splits into 4 blocks of 256 columns, the last one narrower.
    const bool wholeRows = grid.columns <= perBlock;
    const uint32_t rowsPerBlock = wholeRows ? uint32_t(perBlock / grid.columns) : 1;
    const uint32_t blocksPerRow = wholeRows ? 1 : CeilDiv(grid.columns, perBlock);
    const uint32_t blockColumns = wholeRows ? grid.columns : uint32_t(perBlock);
    const uint64_t blockCount = wholeRows ? CeilDiv(grid.rows, rowsPerBlock) : uint64_t(grid.rows) * blocksPerRow;

    std::vector<TileBlock> all(blockCount);
    // The far column and row seen in each block, so that a block shrinks to the bounding box of
    // its tiles that have parts.
    std::vector<uint32_t> lastColumn(blockCount, 0), lastRow(blockCount, 0);
    for (uint32_t i = 0; i < codestream.parts.size(); ++i) {
        const uint32_t tile = codestream.parts[i].tile;
        const uint32_t column = tile % grid.columns, row = tile / grid.columns;
        // The block is found from the tile's position alone, matching the layout chosen above.
        const size_t b = wholeRows ? row / rowsPerBlock : size_t(row) * blocksPerRow + column / blockColumns;
        TileBlock& block = all[b];
        // The first part of a block sets both corners, since the zero defaults would otherwise win
        // the min below.
        if (block.parts.empty()) {
            block.column = lastColumn[b] = column;
            block.row = lastRow[b] = row;
        }
        block.column = std::min(block.column, column);
        block.row = std::min(block.row, row);
        lastColumn[b] = std::max(lastColumn[b], column);
        lastRow[b] = std::max(lastRow[b], row);
        block.parts.push_back(i);
    }
    std::vector<TileBlock> blocks;
    // Tiles without parts inside a block's bounding box still count toward its columns and rows.
    for (size_t b = 0; b < all.size(); ++b) {
        if (all[b].parts.empty())
            continue;
        all[b].columns = lastColumn[b] - all[b].column + 1;
        all[b].rows = lastRow[b] - all[b].row + 1;
        blocks.push_back(std::move(all[b]));
    }
    return blocks;
}

// The block's tiles clipped to the picture: tileX0 = 0, tileW = 256, column 4 and 4 columns give
// 1024..2048, cut to 1500 when x1 is 1500.
void BlockArea(const TileGrid& grid, const TileBlock& block, uint32_t& x0, uint32_t& y0, uint32_t& x1, uint32_t& y1)
{
    x0 = uint32_t(std::max<uint64_t>(grid.x0, grid.tileX0 + uint64_t(block.column) * grid.tileW));
    y0 = uint32_t(std::max<uint64_t>(grid.y0, grid.tileY0 + uint64_t(block.row) * grid.tileH));
    x1 = uint32_t(std::min<uint64_t>(grid.x1, grid.tileX0 + uint64_t(block.column + block.columns) * grid.tileW));
    y1 = uint32_t(std::min<uint64_t>(grid.y1, grid.tileY0 + uint64_t(block.row + block.rows) * grid.tileH));
}

bool BlocksHoldEveryComponent(const Codestream& codestream, const std::vector<TileBlock>& blocks)
{
    // A sample of a component at every multiple of its steps.
    const auto holds = [](uint32_t from, uint32_t to, uint32_t step) {
        // Rounds from up to a multiple of step and checks that it comes before to: from 1024, to
        // 1030, step 8 holds (1024); from 1025 does not (1032).
        return (uint64_t(from) + step - 1) / step * step < to;
    };
    for (const TileBlock& block : blocks) {
        uint32_t x0, y0, x1, y1;
        BlockArea(codestream.grid, block, x0, y0, x1, y1);
        for (const Codestream::Step& step : codestream.steps)
            if (!holds(x0, x1, step.x) || !holds(y0, y1, step.y))
                return false;
    }
    return true;
}

std::vector<uint8_t> BlockCodestream(const uint8_t* data, const Codestream& codestream, const TileBlock& block)
{
    const TileGrid& grid = codestream.grid;
    // The extra 2 bytes are the appended end marker; the sum only sizes the reservation.
    size_t size = codestream.siz.length + 2;
    for (const Codestream::Span& s : codestream.header)
        size += s.length;
    for (uint32_t i : block.parts)
        size += codestream.parts[i].length;
    std::vector<uint8_t> out;
    out.reserve(size);

    // The picture is the block's area, the grid starts at its first tile.
    out.insert(out.end(), data + codestream.siz.at, data + codestream.siz.at + codestream.siz.length);
    uint32_t x0, y0, x1, y1;
    BlockArea(grid, block, x0, y0, x1, y1);
    // Xsiz and Ysiz hold the far edges and the offsets the near ones. The tile origin moves to the
    // block's first tile, which holds x0 and y0 as ReadTileGrid requires.
    SetBig32(&out[kXsiz], x1);
    SetBig32(&out[kYsiz], y1);
    SetBig32(&out[kXOsiz], x0);
    SetBig32(&out[kYOsiz], y0);
    SetBig32(&out[kXTOsiz], grid.tileX0 + block.column * grid.tileW);
    SetBig32(&out[kYTOsiz], grid.tileY0 + block.row * grid.tileH);
    for (const Codestream::Span& s : codestream.header)
        out.insert(out.end(), data + s.at, data + s.at + s.length);

    // The tile-parts in their order, numbered in the block's grid, each with its
    // length written out (a last one may have run to the end marker).
    for (uint32_t i : block.parts) {
        const Codestream::TilePart& part = codestream.parts[i];
        // Tile indexes restart in the block's grid: with 10 grid columns and a block at column 4,
        // row 2 and 3 columns wide, tile 25 becomes 0 * 3 + 1 = 1.
        const uint32_t column = part.tile % grid.columns - block.column;
        const uint32_t row = part.tile / grid.columns - block.row;
        const size_t at = out.size();
        out.insert(out.end(), data + part.at, data + part.at + part.length);
        // Byte 4 holds the tile index and byte 6 the tile-part length, so a length of 0 becomes
        // explicit before the new end marker.
        SetBig16(&out[at + 4], row * block.columns + column);
        SetBig32(&out[at + 6], uint32_t(part.length));
    }
    // The copied parts never include the source's end marker, so each block gets one of its own.
    out.push_back(uint8_t(kEoc >> 8));
    out.push_back(uint8_t(kEoc));
    return out;
}

bool FindJp2Boxes(CLfStream* stream, Jp2Boxes& boxes)
{
    constexpr uint32_t kSignature = 0x6A502020, kFileType = 0x66747970, kHeader = 0x6A703268,
                       kCodestream = 0x6A703263;  // "jP  ", ftyp, jp2h, jp2c
    const int64_t start = stream->Tell();
    // size is the stream's end, so box positions stay absolute stream positions.
    const int64_t size = start + lfcodec::BytesLeft(stream);
    uint32_t type = 0;
    int64_t content = 0, end = 0;
    // The walk stops at an unreadable box or one that does not move forward; other boxes before
    // the codestream are skipped, and boxes after the first codestream are never read.
    for (int64_t at = start; at < size && ReadBox(stream, at, size, type, content, end) && end > at; at = end) {
        if (type == kSignature || type == kFileType || type == kHeader) {
            boxes.head.push_back({size_t(at), size_t(end - at)});
        } else if (type == kCodestream) {
            boxes.codestream = content;
            boxes.codestreamLength = end - content;
            break;
        }
    }
    // The position is restored whether or not a codestream box was found.
    stream->Seek(start, CLfStream::kSeekSet);
    return boxes.codestream >= 0;
}

std::vector<uint8_t> ReadJp2Head(CLfStream* stream, const Jp2Boxes& boxes, size_t& ihdrAt)
{
    constexpr uint32_t kHeader = 0x6A703268, kImageHeader = 0x69686472;  // jp2h, ihdr
    std::vector<uint8_t> head;
    ihdrAt = SIZE_MAX;
    for (const Codestream::Span& box : boxes.head) {
        const size_t at = head.size();
        head.resize(at + box.length);
        if (!stream->Seek(int64_t(box.at), CLfStream::kSeekSet) ||
            stream->Read(head.data() + at, 1, box.length) != box.length)
            lfcodec::Fail("JP2 header box ends after the file");
        // Only the first header box that holds an image header is searched; other head boxes are
        // copied as they are.
        if (ihdrAt != SIZE_MAX || Big32(head.data() + at + 4) != kHeader)
            continue;
        // The image header among the header box's boxes.
        const size_t end = at + box.length;
        // Sub-boxes start after the header box's own 8 or 16 header bytes.
        for (size_t sub = at + (Big32(head.data() + at) == 1 ? 16 : 8); end - sub >= 8;) {
            uint64_t length = Big32(head.data() + sub);
            size_t content = sub + 8;
            if (length == 1 && end - sub >= 16) {
                length = uint64_t(Big32(head.data() + sub + 8)) << 32 | Big32(head.data() + sub + 12);
                content += 8;
            } else if (length == 0) {
                length = end - sub;
            }
            // An inconsistent sub-box ends the search and leaves ihdrAt at SIZE_MAX.
            if (length < content - sub || length > end - sub)
                break;
            // The image header must hold at least the 8 bytes of height and width that BlockJp2
            // overwrites; ihdrAt is an offset into the returned bytes.
            if (Big32(head.data() + sub + 4) == kImageHeader && sub + length - content >= 8) {
                ihdrAt = content;
                break;
            }
            sub += size_t(length);
        }
    }
    return head;
}

std::vector<uint8_t> BlockJp2(const std::vector<uint8_t>& head, size_t ihdrAt, const std::vector<uint8_t>& codestream,
                              uint32_t w, uint32_t h)
{
    // The codestream box uses a plain 32-bit length that counts its 8 header bytes.
    if (codestream.size() > UINT32_MAX - 8)
        lfcodec::Fail("JPEG-2000 block of %zu bytes", codestream.size());
    std::vector<uint8_t> out;
    out.reserve(head.size() + 8 + codestream.size());
    out = head;
    if (ihdrAt != SIZE_MAX) {
        // The image header stores the height before the width.
        SetBig32(&out[ihdrAt], h);
        SetBig32(&out[ihdrAt + 4], w);
    }
    const size_t at = out.size();
    out.resize(at + 8);
    // The codestream box comes last, after the copied head boxes.
    SetBig32(&out[at], uint32_t(8 + codestream.size()));
    SetBig32(&out[at + 4], 0x6A703263);  // jp2c
    out.insert(out.end(), codestream.begin(), codestream.end());
    return out;
}

}  // namespace lfjas
