// The record state of a document window, set up when its window opens and
// released when it closes: the list of all records (catalogue key 13) made
// from the records (key 5) when the file has none, the total and found
// counts, the found set (key 7) and sorted order (keys 8 and 10) kept or
// dropped, the working level, and the window's relation instances. The
// slots by their roles: workingFile the file's own slot, databaseFile its
// settings slot, perUserFile the working slot, writableFile the private
// slot (app/files/document_record.h).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"

// restoring: the open takes over the stored found set and sort. False when
// the state cannot be set up: a read-only local file without a list of all
// records, or relation instances that cannot be opened.
bool InitWindowRecordState(DocumentRecord* document, bool restoring);
// The instances closed; when the window had set its state up, a writable
// local file's found set and sort order dropped from its settings slot
// unless the window keeps them (a guest's file levels are left alone) and
// the record layer told.
void ReleaseWindowRecordState(DocumentRecord* document);
