// The layout access of a document's windows, derived from the privileges
// and group lists, and what the access overview asks of the layouts.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// The no-access flag of the current layout of each window of the
// document's file derived again (flag: reserved, 1).
void ApplyLayoutAccess(DocumentRecord* document, int16_t flag);
// Installs the overview's layout services (the layout layer's start-up).
void InstallLayoutAccessServices();
