// What the editor's start-up recorded, for the rest of the library.
#pragma once

#include <cstdint>

#include "win/types.h"

struct ScrapRecord;

namespace qte {

// The module given to ML_QTEInit (its bitmap resources are the ones
// XLoadSysColorBitmap recolours); nullptr before.
HINSTANCE ResourceModule();
// The owner window of the scrap record given to ML_QTEInit: the clipboard
// is opened for it.
HWND OwnerWindow();
// The scrap record given to ML_QTEInit (null: the clipboard is opened for
// the calling task).
const ScrapRecord* Scrap();
// The pattern list QTESetInfo takes its patterns from.
int32_t PatternList();
// The six quote characters: straight, opening and closing single, then
// double.
const uint8_t* SmartQuotes();
// Keeps OTBDrawStringPtr's option value with the port reference.
void KeepPortOption(int16_t option);

}  // namespace qte
