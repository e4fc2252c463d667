#pragma once
// The decoder fuzz entry shared by the libFuzzer targets and the replay program:
// one decoder family, chosen when the target is built (LF_FUZZ_TYPE, an ImageType).
// A family of LF_FUZZ_TYPES consecutive ids takes the id from the input's first
// byte (LF_FUZZ_TYPE plus that byte modulo the count); the rest is the file.

#include <cstddef>
#include <cstdint>

enum class LfFuzzOutcome {
    Decoded,     // the bytes made a picture
    Refused,     // the decoder refused them
    PassedOver,  // they declare a picture too large to fuzz (fuzz/LfFuzzPictureSize.h)
};

// Decodes the bytes as the family's format. Aborts when a result breaks the library's
// promises (a picture reported without pixels, a refusal with a picture), so the
// fuzzer records the input.
LfFuzzOutcome LfFuzzDecode(const uint8_t* data, size_t size);
