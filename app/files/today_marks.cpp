// The file's mark of the day its today list last ran.
#include "app/files/today_marks.h"

#include <cstdio>
#include <cstring>

#include "app/files/documents.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/slots.h"
#include "app/slots/work_slot.h"
#include "engine/key_path.h"
#include "toolbox/datetime.h"

// Writes today's date as a length-prefixed text and stores it in a file's slots, either as the
// mark that shows whether the today list is due or as the document's creation date. The mark's
// reader and writer share one format, so two marks can be compared byte for byte.
void FormatTodayShort(uint8_t* text) {
    DateTimeRec now{};
    GetTime(&now);
    char out[32];
    const int n = std::snprintf(out, sizeof out, "%d/%d/%02d", now.month, now.day, now.year % 100);
    text[0] = uint8_t(n);
    std::memcpy(text + 1, out, size_t(n));
}

bool AdvanceTodayMark(DocumentRecord* d) {
    const slots::Slot file = d->databaseFile;
    const KeyPath mark{catalog::top::kTodayStamp};
    const KeyPath todayList{catalog::top::kDependencies, catalog::dependencies::kToday};
    uint8_t today[256] = {0};
    FormatTodayShort(today);
    uint8_t stored[256] = {0};
    const bool known = SlotGet(file, mark.data(), stored);
    WorkSlot list;
    const bool hasList = SlotFindLevel(file, todayList.data(), list.slot);
    // A file without a mark counts as due, but one without a today list does not. The compare
    // takes in the length byte, so 3/7/05 compares 7 bytes.
    const bool due = hasList && (!known || std::memcmp(stored, today, today[0] + 1u) != 0);
    (void)SlotPut(file, mark.data(), today);
    return due;
}

void StampCreationDate(DocumentRecord* d) {
    const KeyPath key{catalog::top::kDocument, catalog::document::kCreationDate};
    uint8_t today[256] = {0};
    FormatTodayShort(today);
    SlotPut(d->databaseFile, key.data(), today);
}
