// A layout object's fill and pen settings, least form: what the dialogs'
// pen and fill panels read and write. Patterns are numbers of pattern list
// 128 (1 none, 2 solid); colours packed colours of the program's palette.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct LayoutAttributes {
    int8_t fillPattern = 1;
    uint32_t fillColor = 0;
    int8_t penPattern = 2;
    int8_t penWidth = 1;  // points; 0 none, -1 hairline
    uint32_t penColor = 0;
};
