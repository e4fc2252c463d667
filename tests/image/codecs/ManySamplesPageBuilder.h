#pragma once
// A grey page that really stores many samples a pixel: the grey sample and
// samples - 1 zero samples that its ExtraSamples entry declares, every strip (or
// tile) stored at its coder's best ratio (deflate at its highest level, PackBits in
// runs of 128), so a small file holds gigabytes of samples. The grey level is the
// same along a band of rows (a strip, or a row of tiles) and changes from band to
// band; ManySamplesGrey tells it.

#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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

// The bytes of a width x height page in `compression` (deflate or PackBits), in
// strips of rowsPerStrip rows or, when tileSide is set, square tiles; empty when
// libtiff refuses to write it.
inline std::vector<uint8_t> ManySamplesPage(uint16_t compression, uint32_t width, uint32_t height, uint16_t samples,
                                            uint32_t rowsPerStrip, uint32_t tileSide = 0)
{
    // Through a scratch file: a memory stream grows a page at a time, and these files
    // are megabytes.
    const std::unique_ptr<FILE, int (*)(FILE*)> scratch(std::tmpfile(), &std::fclose);
    const int descriptor = scratch ? dup(fileno(scratch.get())) : -1;
    TIFF* tif = descriptor >= 0 ? TIFFFdOpen(descriptor, "many-samples.tif", "w") : nullptr;
    if (!tif) {
        if (descriptor >= 0)
            close(descriptor);
        return {};
    }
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
            raw.resize(size_t(columns) * rows * samples);
            for (size_t i = 0; i < raw.size(); i += samples)
                raw[i] = grey;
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

}  // namespace lftest
