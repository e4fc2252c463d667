/*
 * Encodes an 8-bit grey picture as a raw J2K codestream with OpenJPEG, taking each sample from the
 * callback. The image, encoder and stream are built, run through setup, start, encode and end in
 * that order, then destroyed. The stream's write callback collects the output in a vector.
 */
#pragma once
// A grey JPEG-2000 codestream written in square tiles by the library itself,
// lossless with three resolutions (the most a 4 x 4 tile takes), or in one tile
// when tile is 0. Empty when the library fails.

#include <openjpeg.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace lftest {

inline std::vector<uint8_t> TiledGreyCodestream(uint32_t w, uint32_t h, uint32_t tile,
                                                const std::function<uint8_t(uint32_t x, uint32_t y)>& sample)
{
    opj_image_cmptparm_t component;
    std::memset(&component, 0, sizeof component);
    // No subsampling, so the component holds w x h samples.
    component.dx = component.dy = 1;
    component.w = w;
    component.h = h;
    component.prec = 8;
    opj_image_t* image = opj_image_create(1, &component, OPJ_CLRSPC_GRAY);
    if (!image)
        return {};
    // Makes the image area as large as the component's samples.
    image->x1 = w;
    image->y1 = h;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            image->comps[0].data[size_t(y) * w + x] = sample(x, y);
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.numresolution = 3;
    parameters.tcp_numlayers = 1;
    // A rate of 0 for the only layer, under distortion allocation, keeps the coding lossless.
    parameters.tcp_rates[0] = 0;
    parameters.cp_disto_alloc = 1;
    if (tile) {
        parameters.tile_size_on = OPJ_TRUE;
        parameters.cp_tdx = int(tile);
        parameters.cp_tdy = int(tile);
    }
    std::vector<uint8_t> out;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    opj_stream_set_user_data(stream, &out, nullptr);
    // Appends each chunk and reports it all written.
    opj_stream_set_write_function(stream, [](void* buffer, OPJ_SIZE_T count, void* user) -> OPJ_SIZE_T {
        auto* bytes = static_cast<std::vector<uint8_t>*>(user);
        bytes->insert(bytes->end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + count);
        return count;
    });
    // The first failing step skips the rest, and the partial output is dropped below.
    const bool ok = opj_setup_encoder(codec, &parameters, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok ? out : std::vector<uint8_t>();
}

}  // namespace lftest
