// The Sort dialog over a document's stored sort order, first form: it shows
// nothing and answers "sort", so a sort uses the order stored under the
// given key.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/slots.h"

// Answers of the dialog.
constexpr int16_t kSortCancelled = 0, kSortChosen = 1, kUnsortChosen = 2;

int16_t RunSortDialog(DocumentRecord* document, slots::Slot slot, const uint8_t* orderKey);
