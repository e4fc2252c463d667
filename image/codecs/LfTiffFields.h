#pragma once
// The text fields of the TIFF page a picture was read from (program, host, author,
// description, camera make and model, ...), written again by the TIFF encoder so that a
// save over the file keeps them. A picture shares it with its copies; nobody changes it
// in place.

#include "image/LfSideData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LfTiffFields {
    // Bounds on what one picture keeps, whatever the file declares: libtiff already holds
    // the whole directory, these only keep a hostile one from being copied twice over.
    static constexpr size_t kMaxFieldBytes = size_t{1} << 20;

    struct Field {
        uint32_t tag = 0;
        std::string value;
        // The entry's bytes when they are not the value and one closing NUL (text without
        // it, several strings), written as they are; empty otherwise.
        std::string stored;
    };
    std::vector<Field> fields;  // in tag order

    // The ASCII tags carried, in the order a writer sets them.
    static const std::vector<uint32_t>& Tags();
    // The kind of side data a tag holds: camera data (make, model, date) or a text field.
    static lfimg::SideDataSet KindOf(uint32_t tag);
};
