// Values at unaligned places of a block, in the machine's order: the
// scraps' fields read and written without copying structs.
#pragma once

#include <cstring>

namespace text {

template <class T>
T LoadAt(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void StoreAt(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

}  // namespace text
