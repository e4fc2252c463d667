#pragma once
// What writing a decoded picture back over its own file would lose besides size (the
// judgement of lfimg::WhatASaveWouldLose). A resize that replaces originals leaves such a
// picture as it is.

#include <string>

class CLfImage;

namespace batch {

// The reason the picture cannot be written back whole in its own format ("it has 6
// frames", "its transparency would be lost"), or "" when a save keeps all of it.
std::string WhatAReplaceWouldLose(const CLfImage& decoded);

}  // namespace batch
