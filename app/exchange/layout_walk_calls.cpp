// The plug-in call-backs of the layout walk: the column walk, unchanged.
#include "exchange/layout_walk_calls.h"

bool ExternOpenLayoutObjects(DocumentRecord* d, const uint8_t* layoutKey, uint8_t, uint8_t sorted,
                             ExternLayoutWalk* walk) {
    return BeginColumnWalk(d, layoutKey, sorted, walk);
}

bool ExternNextLayoutObject(ExternLayoutWalk* walk, uint8_t* fieldRef, ColumnObject* object,
                            int32_t* number) {
    return NextColumnObject(walk, fieldRef, object, number);
}

void ExternCloseLayoutObjects(ExternLayoutWalk* walk) {
    EndColumnWalk(walk);
}
