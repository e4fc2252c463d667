#pragma once
// Texts of message boxes. A box wraps its text at blanks only, so a long path would make
// it wider than the screen and hide its buttons: long runs without a blank get places
// where a line may break.

#include <string>
#include <string_view>

class CLfImage;

namespace pixoro {

// The message for a picture too large to hold whole: its size in pixels and the limit.
std::string TooLargeToOpenText(int width, int height);
// What to tell when the drawing of the file named name (a metafile) was cut: it
// outgrew the work a picture may take, so it is shown only as far as it was drawn.
std::string DrawingCutText(const std::string& name);
// What to tell about a picture that did not decode: TooLargeToOpenText when the size
// gate refused it; notValid, the road's own message, followed by the library's reason
// when the file is a PNG that cannot be read; else notValid.
std::string DecodeFailureText(const CLfImage& failed, std::string_view notValid);

// text with a zero-width space after each '/' of a run of more than maxRun characters
// without blanks, and after every maxRun characters of a part of such a run that holds
// no '/'. Nothing else changes; UTF-8 characters are never split.
std::string BreakLongRuns(std::string_view text, size_t maxRun = 40);

}  // namespace pixoro
