#pragma once
// The JPEG codec's plumbing into libjpeg: a stream manager that is both libjpeg's
// source and its destination over a CLfStream, and an error manager that jumps back
// to the codec. Plain data only: these live in the frame that holds the setjmp.

#include "image/CLfImageInfo.h"
#include "platform/LargeBlock.h"

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>
#include <memory>

#include <jpeglib.h>

class CLfStream;

struct CLfJpgStreamManager {
    static constexpr size_t kBufferSize = 4096;

    jpeg_destination_mgr dest;
    jpeg_source_mgr src;
    CLfStream* stream;
    JOCTET buffer[kBufferSize];
    boolean startOfFile;
};

struct CLfJpgErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char* message;  // the codec's lastError: 256 characters, more than libjpeg writes
};

// libjpeg's error_exit: formats the message into the codec's text and jumps back.
extern "C" void CLfJpgErrorExit(j_common_ptr cinfo);

// Fills manager and returns its standard part for cinfo->err.
jpeg_error_mgr* LfJpgSetErrorManager(CLfJpgErrorManager* manager, char* message);
void LfJpgSetSource(j_decompress_ptr cinfo, CLfJpgStreamManager* manager, CLfStream* stream);
void LfJpgSetDestination(j_compress_ptr cinfo, CLfJpgStreamManager* manager, CLfStream* stream);

// A file's bytes in memory, in a block that asks for large pages (a fresh block of
// small ones costs a fault per 4 KB, more than the copy).
struct LfJpgBytes {
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], Free> data;
    size_t size = 0;
    void Allocate(size_t bytes)
    {
        data.reset(static_cast<uint8_t*>(lfplat::AllocateZeroed(bytes)));
        size = data ? bytes : 0;
    }
};

// Where decoded rows go: the picture is made upright as it is decoded, by the camera's
// orientation (1 to 8). Rows of an orientation that keeps them rows (1 to 4) go
// straight into their place, mirrored there when asked; rows of a quarter turn (5 to 8)
// become columns, through a scratch of rows that libjpeg's pool holds. Plain data: it
// lives in the frames that hold a setjmp.
struct LfJpgRowSink {
    uint8_t* bits = nullptr;  // the upright picture's bottom-up rows
    uint32_t rowBytes = 0;    // of the upright picture
    uint32_t width = 0;       // of the rows as decoded
    uint32_t height = 0;
    uint32_t bytesPerPixel = 3;
    int orientation = 1;
    JSAMPARRAY scratch = nullptr;  // kScratchRows rows of width pixels, for a quarter turn
    uint32_t pendingFirst = 0;     // the decoded rows the scratch holds
    uint32_t pending = 0;

    // Rows asked of libjpeg at most per call.
    static constexpr uint32_t kRows = 16;
    // A quarter turn writes each upright row once per this many decoded rows: the more,
    // the longer the runs it writes and the fewer the cache lines it writes in part.
    static constexpr uint32_t kScratchRows = 64;

    bool Transposes() const { return orientation >= 5 && orientation <= 8; }
    // The upright picture's size.
    uint32_t OutWidth() const { return Transposes() ? height : width; }
    uint32_t OutHeight() const { return Transposes() ? width : height; }
    // Takes the scratch from cinfo's pool when the orientation needs one.
    void Prepare(j_common_ptr cinfo);
    // Where the decoded rows first .. first + count - 1 (count <= kRows) are written;
    // the number of them that can be (fewer when the scratch fills).
    uint32_t Targets(uint32_t first, uint32_t count, JSAMPROW* rows);
    // Puts the rows libjpeg wrote (read of them) into their place, or keeps them in the
    // scratch until it is full.
    void Place(uint32_t first, uint32_t read);
    // Puts what the scratch still holds into place: after the last rows.
    void Flush();

private:
    template <uint32_t B>
    void PlaceQuarter(uint32_t first, uint32_t read) const;
};

// A large single-scan picture in memory, decoded in horizontal bands on several
// threads, each band by a decompressor of its own.
struct LfJpgBandTarget {
    const uint8_t* data;
    size_t size;
    uint8_t* bits;  // bottom-up rows, as the DIB holds them
    uint32_t rowBytes;
    uint32_t width;
    uint32_t height;
    int components;
    const LfSharedInt* escape;  // non-zero stops every band
    int orientation = 1;        // bits holds the picture turned by it (LfJpgRowSink)
};

// The picture's rows into target, cut in bands that start on a row group of the file
// (rowsPerGroup rows). False when any band failed or met a warning: the caller then
// decodes the picture the one-decompressor way.
bool LfJpgDecodeBands(const LfJpgBandTarget& target, unsigned bands, uint32_t rowsPerGroup);
