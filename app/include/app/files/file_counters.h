// The counters a file's first opening request asks for (request 23): the
// record count of its last clean close and the number of its layouts.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"

// Takes the clean-close marker {2}{4} into fileRecordCount and, unless
// keepMarker is set or the file is read-only, deletes it, so that a file
// that is not closed properly lacks it at its next open. Counts the
// layouts once (layoutCount).
void GetFileCounters(DocumentRecord* file, bool keepMarker);
// The number of records of an open file (the keys of its record list).
int32_t CountFileRecords(slots::Slot file);
