/*
 * Asks the save-loss judgement about writing the resized picture in its original's own type, and
 * joins the findings into one text.
 */
#include "batch/model/ReplaceLoss.h"

#include "image/CLfImage.h"

namespace batch {

std::string WhatAReplaceWouldLose(const lfimg::FileHolding& original, const CLfImage& resized)
{
    return lfimg::JoinLosses(lfimg::WhatASaveWouldLose(original, resized, original.type));
}

}  // namespace batch
