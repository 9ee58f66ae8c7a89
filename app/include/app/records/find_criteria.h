// Checks of the criterion text typed into a find request's field, and the
// display form of index words.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/slots/slots.h"
#include "engine/intl.h"

// Errors of a criterion.
enum : int16_t {
    kBadDateCriterion = 500,
    kBadTimeCriterion = 501,
    kBadNumberCriterion = 502,
    kBadCriterion = 508,
};

// 0, or the error of the first term the field type cannot take (text:
// length-prefixed, read with the file's formats).
int16_t ValidateFindCriterion(uint8_t type, const IntlFormatRec& format, const uint8_t* text);
// Whether a term of the criterion is the duplicates operator "!".
bool RequestHasDuplicatesOp(bool blankEndsTerm, const uint8_t* text);
// An index word of the field (length-prefixed, 61 bytes of room) becomes
// display text in place on a local slot; a guest's is left as it is.
void SlotTextIndexToStr(slots::Slot slot, const uint8_t* fieldKey, uint8_t* word);
