// The window's find requests and the set its current instance works on as
// the window changes mode.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/slots/catalog_ids.h"
#include "engine/key_path.h"

// K6/K5 of the fifth slot: one inline record per request.
inline constexpr KeyPath kFindRequestsPath{catalog::top::kFindRequests, catalog::kind::kItems};

// Find mode: the request instance becomes current, the new-request warning
// is armed, the requests are counted (one made when there is none) and the
// row instance closed; any other mode: the main instance becomes current.
void SelectModeRecordSet(DocumentRecord* document);
// Only while the window is still in Find mode: recount and close the row instance.
void LeaveFindState(DocumentRecord* document);
// Recounts the requests and whether any holds a criterion; with create an
// empty request is made when there is none; the first request becomes current.
void CountFindRequests(DocumentRecord* document, uint8_t create);
