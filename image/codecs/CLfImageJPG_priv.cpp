#include "image/codecs/CLfImageJPG_priv.h"

#include "image/CLfStream.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include <jerror.h>

namespace {

CLfJpgStreamManager* FromSource(j_decompress_ptr cinfo)
{
    return reinterpret_cast<CLfJpgStreamManager*>(reinterpret_cast<char*>(cinfo->src) -
                                                  offsetof(CLfJpgStreamManager, src));
}

CLfJpgStreamManager* FromDestination(j_compress_ptr cinfo)
{
    return reinterpret_cast<CLfJpgStreamManager*>(reinterpret_cast<char*>(cinfo->dest) -
                                                  offsetof(CLfJpgStreamManager, dest));
}

void InitSource(j_decompress_ptr cinfo)
{
    FromSource(cinfo)->startOfFile = TRUE;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    CLfJpgStreamManager* m = FromSource(cinfo);
    size_t count = m->stream->Read(m->buffer, 1, CLfJpgStreamManager::kBufferSize);
    if (count == 0) {
        if (m->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // A file cut short decodes to its end: libjpeg fills the rows it lacks.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        m->buffer[0] = 0xFF;
        m->buffer[1] = JPEG_EOI;
        count = 2;
    }
    m->src.next_input_byte = m->buffer;
    m->src.bytes_in_buffer = count;
    m->startOfFile = FALSE;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    size_t rest = static_cast<size_t>(count);
    while (rest > src->bytes_in_buffer) {
        rest -= src->bytes_in_buffer;
        FillInputBuffer(cinfo);
    }
    src->next_input_byte += rest;
    src->bytes_in_buffer -= rest;
}

void TermSource(j_decompress_ptr) {}

void InitDestination(j_compress_ptr cinfo)
{
    CLfJpgStreamManager* m = FromDestination(cinfo);
    m->dest.next_output_byte = m->buffer;
    m->dest.free_in_buffer = CLfJpgStreamManager::kBufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    CLfJpgStreamManager* m = FromDestination(cinfo);
    if (m->stream->Write(m->buffer, 1, CLfJpgStreamManager::kBufferSize) != CLfJpgStreamManager::kBufferSize)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    m->dest.next_output_byte = m->buffer;
    m->dest.free_in_buffer = CLfJpgStreamManager::kBufferSize;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    CLfJpgStreamManager* m = FromDestination(cinfo);
    const size_t count = CLfJpgStreamManager::kBufferSize - m->dest.free_in_buffer;
    if (count != 0 && m->stream->Write(m->buffer, 1, count) != count)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    if (!m->stream->Flush() || m->stream->Error() != 0)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

}  // namespace

extern "C" void CLfJpgErrorExit(j_common_ptr cinfo)
{
    CLfJpgErrorManager* m = reinterpret_cast<CLfJpgErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, m->message);
    std::longjmp(m->jump, 1);
}

jpeg_error_mgr* LfJpgSetErrorManager(CLfJpgErrorManager* manager, char* message)
{
    jpeg_error_mgr* err = jpeg_std_error(&manager->pub);
    err->error_exit = CLfJpgErrorExit;
    manager->message = message;
    return err;
}

void LfJpgSetSource(j_decompress_ptr cinfo, CLfJpgStreamManager* manager, CLfStream* stream)
{
    manager->stream = stream;
    manager->startOfFile = TRUE;
    manager->src.next_input_byte = nullptr;
    manager->src.bytes_in_buffer = 0;
    manager->src.init_source = InitSource;
    manager->src.fill_input_buffer = FillInputBuffer;
    manager->src.skip_input_data = SkipInputData;
    manager->src.resync_to_restart = jpeg_resync_to_restart;
    manager->src.term_source = TermSource;
    cinfo->src = &manager->src;
}

void LfJpgSetDestination(j_compress_ptr cinfo, CLfJpgStreamManager* manager, CLfStream* stream)
{
    manager->stream = stream;
    manager->dest.init_destination = InitDestination;
    manager->dest.empty_output_buffer = EmptyOutputBuffer;
    manager->dest.term_destination = TermDestination;
    cinfo->dest = &manager->dest;
}

void LfJpgRowSink::Prepare(j_common_ptr cinfo)
{
    if (Transposes())
        scratch = (*cinfo->mem->alloc_sarray)(cinfo, JPOOL_IMAGE, width * bytesPerPixel, kScratchRows);
}

uint32_t LfJpgRowSink::Targets(uint32_t first, uint32_t count, JSAMPROW* rows)
{
    if (Transposes()) {
        if (pending == 0)
            pendingFirst = first;
        count = std::min(count, kScratchRows - pending);
        for (uint32_t k = 0; k < count; ++k)
            rows[k] = scratch[pending + k];
        return count;
    }
    const uint32_t outHeight = OutHeight();
    for (uint32_t k = 0; k < count; ++k) {
        // Rows stay rows; 3 and 4 put the first decoded row at the bottom.
        const uint32_t row = first + k;
        const uint32_t top = orientation == 3 || orientation == 4 ? height - 1 - row : row;
        rows[k] = bits + size_t(outHeight - 1 - top) * rowBytes;
    }
    return count;
}

void LfJpgRowSink::Place(uint32_t first, uint32_t read)
{
    const uint32_t b = bytesPerPixel;
    if (orientation == 2 || orientation == 3) {
        JSAMPROW rows[kRows];
        Targets(first, read, rows);
        for (uint32_t k = 0; k < read; ++k)
            for (uint32_t l = 0, r = width - 1; l < r; ++l, --r)
                for (uint32_t c = 0; c < b; ++c)
                    std::swap(rows[k][l * b + c], rows[k][r * b + c]);
        return;
    }
    if (!Transposes())
        return;
    pending += read;
    if (pending == kScratchRows)
        Flush();
}

void LfJpgRowSink::Flush()
{
    if (!Transposes() || pending == 0)
        return;
    if (bytesPerPixel == 3)
        PlaceQuarter<3>(pendingFirst, pending);
    else
        PlaceQuarter<1>(pendingFirst, pending);
    pending = 0;
}

// Decoded row y is the upright picture's column y (5, 8) or height - 1 - y (6, 7); its
// pixel x lands on the upright row x (5, 6) or width - 1 - x (7, 8), counted from the
// top. Each upright row takes the group's pixels side by side.
// The group is turned in tiles of kTile upright rows: a tile's reads are short runs of
// each decoded row and its writes stay in a few cache lines of kTile upright rows, so
// both stay in the first-level cache; the next runs are fetched ahead.
template <uint32_t B>
void LfJpgRowSink::PlaceQuarter(uint32_t first, uint32_t read) const
{
    constexpr uint32_t kTile = 16;
    constexpr uint32_t kAhead = 2 * kTile * B;  // bytes of a decoded row fetched ahead
    const bool columnsForward = orientation == 5 || orientation == 8;
    const bool rowsForward = orientation == 5 || orientation == 6;
    const uint32_t outHeight = OutHeight();
    const uint32_t column = columnsForward ? first : height - first - read;
    const uint8_t* in[kScratchRows];
    for (uint32_t k = 0; k < read; ++k)
        in[k] = scratch[columnsForward ? k : read - 1 - k];
    const size_t rowEnd = size_t(width) * B;
    const size_t runBytes = size_t(read) * B;
    auto target = [&](uint32_t x) {
        const uint32_t top = rowsForward ? x : width - 1 - x;
        return bits + size_t(outHeight - 1 - top) * rowBytes + size_t(column) * B;
    };
    for (uint32_t x0 = 0; x0 < width; x0 += kTile) {
        const uint32_t tile = std::min(kTile, width - x0);
        uint8_t* out[kTile];
        for (uint32_t j = 0; j < tile; ++j)
            out[j] = target(x0 + j);
        // The next tile's runs are fetched for writing while this one is turned.
        for (uint32_t x = x0 + kTile, end = std::min(width, x0 + 2 * kTile); x < end; ++x) {
            uint8_t* run = target(x);
            for (size_t at = 0; at < runBytes; at += 64)
                __builtin_prefetch(run + at, 1);
            __builtin_prefetch(run + runBytes - 1, 1);
        }
        const size_t from = size_t(x0) * B;
        const bool fetch = from + kAhead < rowEnd;
        // A three-byte pixel moves as four bytes where the fourth is still to be written
        // by the next decoded row and is there to read: one load and one store.
        const bool wide = B == 3 && from + size_t(tile) * B < rowEnd;
        for (uint32_t k = 0; k < read; ++k) {
            const uint8_t* src = in[k] + from;
            if (fetch)
                __builtin_prefetch(src + kAhead);
            const size_t at = size_t(k) * B;
            if (wide && k + 1 < read) {
                for (uint32_t j = 0; j < tile; ++j)
                    std::memcpy(out[j] + at, src + size_t(j) * B, 4);
            } else {
                for (uint32_t j = 0; j < tile; ++j)
                    std::memcpy(out[j] + at, src + size_t(j) * B, B);
            }
        }
    }
}
