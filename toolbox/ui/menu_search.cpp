// Binary search over a list reached only through call-backs (the font
// menu's sorted items).
#include "toolbox/menus.h"

Boolean BinarySearch(void* list, const void* key, MenuSearchCompare compare, MenuSearchSize size,
                     MenuSearchItem item, int32_t* index) {
    const int32_t count = size(list);
    *index = 0;
    if (count <= 0) return false;
    int32_t lo = 0, hi = count - 1, mid = 0, order = 0;
    do {
        mid = lo + (hi - lo) / 2;
        order = compare(list, key, item(list, mid));
        if (order < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    } while (order != 0 && lo <= hi);
    if (order == 0) {
        *index = mid;
        return true;
    }
    *index = order > 0 ? mid + 1 : mid;
    return false;
}
