// The search of a field that no index can serve: every record's value read
// and indexed into a scratch index, which the criterion is then found in.
#pragma once

#include <cstdint>

#include "app/slots/slots.h"
#include "engine/file_layer.h"

struct DocumentRecord;

// The criterion of the document's field (a field key, every repetition)
// found into the level of `into`; the progress shows the records still to
// read. An engine find result (6 when the user stopped it).
uint8_t SearchUnindexed(DocumentRecord* document, const uint8_t* criterion, const uint8_t* field,
                        slots::Slot into, ProgressRef progress);
