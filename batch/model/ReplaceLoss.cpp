#include "batch/model/ReplaceLoss.h"

#include "image/CLfImage.h"
#include "image/LfSaveLoss.h"

namespace batch {

std::string WhatAReplaceWouldLose(const CLfImage& decoded)
{
    return lfimg::JoinLosses(
        lfimg::WhatASaveWouldLose(lfimg::FileHolding::Of(decoded), decoded, decoded.GetType()));
}

}  // namespace batch
