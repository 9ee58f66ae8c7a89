// The extra bytes of classes and windows.
#include "user/extra_bytes.h"

#include <cstring>

#include "plat/assert.h"
#include "win/errors.h"

namespace plat::user {

LONG_PTR AccessExtra(std::vector<BYTE>& bytes, int offset, size_t size, const LONG_PTR* set) {
    QX_ASSERT(size == sizeof(WORD) || size == sizeof(LONG) || size == sizeof(LONG_PTR));
    if (offset < 0 || static_cast<size_t>(offset) + size > bytes.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    BYTE* at = bytes.data() + offset;
    LONG_PTR before = 0;
    if (size == 2) {
        WORD v;
        std::memcpy(&v, at, 2);
        before = v;
    } else if (size == 4) {
        LONG v;
        std::memcpy(&v, at, 4);
        before = v;
    } else {
        std::memcpy(&before, at, sizeof before);
    }
    if (set) std::memcpy(at, set, size);  // the low bytes first
    return before;
}

}  // namespace plat::user
