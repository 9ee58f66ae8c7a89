// The Sort dialog, first form.
#include "app/records/sort_dialog.h"

int16_t RunSortDialog(DocumentRecord*, slots::Slot, const uint8_t*) {
    return kSortChosen;
}
