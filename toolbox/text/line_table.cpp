// The line table's one growth operation.
#include "text/line_table.h"

#include <algorithm>

namespace text {

// Makes room before moving any record, so a failed growth leaves the lines as they were; replacing
// 2 records of 10 by 5 needs 13 and asks for 19.
bool LineTable::Replace(int32_t from, int32_t to, int32_t n) {
    const int32_t used = lines_.Used();
    from = std::clamp(from, 0, used);
    to = std::clamp(to, from, used);
    const int64_t wanted = int64_t(used) - (to - from) + n;
    if (wanted > lines_.Capacity() &&
        !lines_.EnsureCapacity(int32_t(std::min<int64_t>(wanted + wanted / 2, INT32_MAX / 2))))
        return false;
    const int32_t delta = n - (to - from);
    return delta == 0 || lines_.InsertOrRemove(to, delta);
}

}  // namespace text
