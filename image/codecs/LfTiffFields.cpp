/*
 * Lists the TIFF text tags the encoder writes again and sorts each into a side-data kind: make,
 * model and date time count as camera data, and every other tag as text.
 */
#include "image/codecs/LfTiffFields.h"

#include <tiffio.h>

const std::vector<uint32_t>& LfTiffFields::Tags()
{
    static const std::vector<uint32_t> tags{
        TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE,      TIFFTAG_MODEL,
        TIFFTAG_PAGENAME,     TIFFTAG_SOFTWARE,         TIFFTAG_DATETIME,  TIFFTAG_ARTIST,
        TIFFTAG_HOSTCOMPUTER, TIFFTAG_TARGETPRINTER,    TIFFTAG_COPYRIGHT,
    };
    return tags;
}

lfimg::SideDataSet LfTiffFields::KindOf(uint32_t tag)
{
    switch (tag) {
    case TIFFTAG_MAKE:
    case TIFFTAG_MODEL:
    case TIFFTAG_DATETIME: return lfimg::kSideExif;
    default: return lfimg::kSideText;
    }
}
