#pragma once
// A grey page that really stores many samples a pixel: the grey sample and
// samples - 1 zero samples that its ExtraSamples entry declares, every strip (or
// tile) stored at its coder's best ratio (deflate at its highest level, PackBits in
// runs of 128), so a small file holds gigabytes of samples. The grey level is the
// same along a band of rows (a strip, or a row of tiles) and changes from band to
// band; ManySamplesGrey tells it. Other coders store each block as libtiff encodes
// it, with the coder's own tags set by the caller. SharedStripsPage makes the same page with every
// strip pointing at the same stored bytes.

#include "image/CLfMemoryStream.h"
#include "image/codecs/LfTiffStream.h"

#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace lftest {

// The grey level of every pixel of band `band`: never 0, so rows left undecoded show.
inline uint8_t ManySamplesGrey(uint32_t band) { return uint8_t(60 + 50 * (band % 4)); }

// PackBits of bytes: runs of equal bytes as runs of up to 128, the rest as literals.
inline std::vector<uint8_t> PackBitsOf(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < raw.size();) {
        size_t run = 1;
        while (i + run < raw.size() && run < 128 && raw[i + run] == raw[i]) ++run;
        if (run >= 2) {
            out.push_back(uint8_t(257 - run));
            out.push_back(raw[i]);
            i += run;
            continue;
        }
        size_t literal = 1;
        while (i + literal < raw.size() && literal < 128 &&
               (i + literal + 1 >= raw.size() || raw[i + literal] != raw[i + literal + 1]))
            ++literal;
        out.push_back(uint8_t(literal - 1));
        out.insert(out.end(), raw.begin() + long(i), raw.begin() + long(i + literal));
        i += literal;
    }
    return out;
}

// The bytes of the file that write() makes on a libtiff handle, written through a
// scratch file (a memory stream grows a page at a time, and these files are
// megabytes); empty when the handle cannot be opened or write() fails.
inline std::vector<uint8_t> TiffBytesWrittenBy(const std::function<bool(TIFF*)>& write)
{
    const std::unique_ptr<FILE, int (*)(FILE*)> scratch(std::tmpfile(), &std::fclose);
    const int descriptor = scratch ? dup(fileno(scratch.get())) : -1;
    TIFF* tif = descriptor >= 0 ? TIFFFdOpen(descriptor, "scratch.tif", "w") : nullptr;
    if (!tif) {
        if (descriptor >= 0)
            close(descriptor);
        return {};
    }
    bool written = write(tif);
    written = TIFFWriteDirectory(tif) && written;
    TIFFClose(tif);
    std::vector<uint8_t> file;
    if (written && std::fseek(scratch.get(), 0, SEEK_END) == 0) {
        file.resize(size_t(std::ftell(scratch.get())));
        std::rewind(scratch.get());
        if (std::fread(file.data(), 1, file.size(), scratch.get()) != file.size())
            file.clear();
    }
    return file;
}

// The tags of a grey page of `samples` samples a pixel, all but the first declared
// unspecified extras.
inline void SetManySamplesTags(TIFF* tif, uint16_t compression, uint32_t width, uint32_t height, uint16_t samples)
{
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (samples > 1) {
        const std::vector<uint16_t> extra(samples - 1u, EXTRASAMPLE_UNSPECIFIED);
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(samples - 1), extra.data());
    }
}

// The samples of a columns x rows block as libtiff stores them in `compression`, with
// the coder's tags that coderTags sets; empty when libtiff cannot.
inline std::vector<uint8_t> LibraryEncodedBlock(uint16_t compression, const std::function<void(TIFF*)>& coderTags,
                                                uint32_t columns, uint32_t rows, uint16_t samples,
                                                std::vector<uint8_t>& raw)
{
    const std::vector<uint8_t> page = TiffBytesWrittenBy([&](TIFF* tif) {
        SetManySamplesTags(tif, compression, columns, rows, samples);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
        if (coderTags)
            coderTags(tif);
        return TIFFWriteEncodedStrip(tif, 0, raw.data(), tmsize_t(raw.size())) >= 0;
    });
    CLfMemoryStream stream(page.data(), int64_t(page.size()));
    const std::unique_ptr<TIFF, void (*)(TIFF*)> tif(page.empty() ? nullptr : TiffOpenStream(&stream, "r"), &TIFFClose);
    if (!tif)
        return {};
    std::vector<uint8_t> stored(size_t(TIFFGetStrileByteCount(tif.get(), 0)));
    if (stored.empty() || TIFFReadRawStrip(tif.get(), 0, stored.data(), tmsize_t(stored.size())) != tmsize_t(stored.size()))
        return {};
    return stored;
}

// The bytes of a width x height page in `compression`, in strips of rowsPerStrip rows
// or, when tileSide is set, square tiles; empty when libtiff refuses to write it.
// Deflate and PackBits blocks are stored at their best ratio, other coders' as
// libtiff encodes them with the tags coderTags sets (an LZMA preset, LERC's added
// coder).
inline std::vector<uint8_t> ManySamplesPage(uint16_t compression, uint32_t width, uint32_t height, uint16_t samples,
                                            uint32_t rowsPerStrip, uint32_t tileSide = 0,
                                            const std::function<void(TIFF*)>& coderTags = {})
{
    return TiffBytesWrittenBy([&](TIFF* tif) {
        SetManySamplesTags(tif, compression, width, height, samples);
        if (coderTags)
            coderTags(tif);
        if (tileSide) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, tileSide);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, tileSide);
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        }
        // Each block stored: one per grey level and number of rows (the last strip may be short).
        std::map<std::pair<uint8_t, uint32_t>, std::vector<uint8_t>> stored;
        std::vector<uint8_t> raw;  // the samples of a block, made once for every grey level
        const auto block = [&](uint8_t grey, uint32_t columns, uint32_t rows) -> const std::vector<uint8_t>& {
            std::vector<uint8_t>& bytes = stored[{grey, rows}];
            if (!bytes.empty())
                return bytes;
            if (compression == COMPRESSION_PACKBITS) {
                // Every pixel alike, and no run crosses into the next one.
                std::vector<uint8_t> pixel(samples, 0);
                pixel[0] = grey;
                const std::vector<uint8_t> packed = PackBitsOf(pixel);
                for (size_t i = 0; i < size_t(columns) * rows; ++i)
                    bytes.insert(bytes.end(), packed.begin(), packed.end());
            } else {
                raw.assign(size_t(columns) * rows * samples, 0);
                for (size_t i = 0; i < raw.size(); i += samples)
                    raw[i] = grey;
                if (compression != COMPRESSION_ADOBE_DEFLATE && compression != COMPRESSION_DEFLATE) {
                    bytes = LibraryEncodedBlock(compression, coderTags, columns, rows, samples, raw);
                    return bytes;
                }
                uLongf size = compressBound(uLong(raw.size()));
                bytes.resize(size);
                compress2(bytes.data(), &size, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION);
                bytes.resize(size);
            }
            return bytes;
        };
        bool written = true;
        if (tileSide) {
            const uint32_t across = (width + tileSide - 1) / tileSide;
            for (uint32_t band = 0; band * tileSide < height && written; ++band)
                for (uint32_t column = 0; column < across && written; ++column) {
                    const std::vector<uint8_t>& bytes = block(ManySamplesGrey(band), tileSide, tileSide);
                    written = TIFFWriteRawTile(tif, band * across + column, const_cast<uint8_t*>(bytes.data()),
                                               tmsize_t(bytes.size())) == tmsize_t(bytes.size());
                }
        } else {
            for (uint32_t band = 0; band * rowsPerStrip < height && written; ++band) {
                const uint32_t rows = std::min(rowsPerStrip, height - band * rowsPerStrip);
                const std::vector<uint8_t>& bytes = block(ManySamplesGrey(band), width, rows);
                written = TIFFWriteRawStrip(tif, band, const_cast<uint8_t*>(bytes.data()), tmsize_t(bytes.size())) ==
                          tmsize_t(bytes.size());
            }
        }
        return written;
    });
}

// A grey page of `samples` samples a pixel (all but the grey one declared unspecified
// extras), one row a strip, whose strips all point at the same stored row: one
// `compression` block of a row of grey 90 and zero extras (deflate at its highest
// level; for other coders the same bytes, which are never decoded). A small file
// that decodes to height times its row. Little-endian classic TIFF written here.
inline std::vector<uint8_t> SharedStripsPage(uint16_t compression, uint32_t width, uint32_t height, uint16_t samples)
{
    std::vector<uint8_t> raw(size_t(width) * samples, 0);
    for (size_t i = 0; i < raw.size(); i += samples)
        raw[i] = 90;
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> block(size);
    compress2(block.data(), &size, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION);
    block.resize(size);

    // The header and the block copied into place: inserting the block after an
    // eight-byte vector misleads GCC 12's bounds warnings.
    std::vector<uint8_t> f(8 + block.size(), 0);
    f[0] = f[1] = 'I';
    f[2] = 42;
    std::memcpy(f.data() + 8, block.data(), block.size());
    const auto put16 = [&f](uint32_t v) { f.insert(f.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    const auto put32 = [&f](uint32_t v) {
        f.insert(f.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    };
    const auto here = [&f] { return uint32_t(f.size()); };
    const uint32_t data = 8;
    const uint32_t extras = here();
    for (uint32_t i = 1; i < samples; ++i)
        put16(EXTRASAMPLE_UNSPECIFIED);
    const uint32_t offsets = here();
    for (uint32_t i = 0; i < height; ++i)
        put32(data);
    const uint32_t counts = here();
    for (uint32_t i = 0; i < height; ++i)
        put32(uint32_t(block.size()));
    if (f.size() % 2)
        f.push_back(0);
    const uint32_t ifd = here();
    for (int i = 0; i < 4; ++i)
        f[4 + i] = uint8_t(ifd >> (8 * i));
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;  // a short value sits in the low half
    };
    std::vector<Entry> entries = {{TIFFTAG_IMAGEWIDTH, 4, 1, width},
                                  {TIFFTAG_IMAGELENGTH, 4, 1, height},
                                  {TIFFTAG_BITSPERSAMPLE, 3, 1, 8},
                                  {TIFFTAG_COMPRESSION, 3, 1, compression},
                                  {TIFFTAG_PHOTOMETRIC, 3, 1, PHOTOMETRIC_MINISBLACK},
                                  {TIFFTAG_STRIPOFFSETS, 4, height, height == 1 ? data : offsets},
                                  {TIFFTAG_SAMPLESPERPIXEL, 3, 1, samples},
                                  {TIFFTAG_ROWSPERSTRIP, 4, 1, 1},
                                  {TIFFTAG_STRIPBYTECOUNTS, 4, height, height == 1 ? uint32_t(block.size()) : counts}};
    if (samples > 1)
        entries.push_back({TIFFTAG_EXTRASAMPLES, 3, uint32_t(samples - 1),
                           samples == 2 ? uint32_t(EXTRASAMPLE_UNSPECIFIED) : samples == 3 ? 0u : extras});
    put16(uint32_t(entries.size()));
    for (const Entry& e : entries) {
        put16(e.tag), put16(e.type), put32(e.count);
        put32(e.value);
    }
    put32(0);
    return f;
}

}  // namespace lftest
