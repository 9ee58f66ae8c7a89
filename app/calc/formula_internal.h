// What the formula tokenizer, text form and compiler share privately.
#pragma once

#include <cstdint>

#include "app/files/documents.h"

// The separators a formula of the document is read and shown with: those
// of its format record in use (the system's when there is no document).
struct FormulaSeparators {
    uint8_t list;
    uint8_t decimal;
};
FormulaSeparators SeparatorsOf(const DocumentRecord* document);

// Entry n + 6 of the local operator list: operator word n (1 to 4).
void LocalOperatorWord(uint8_t n, uint8_t* word);

// The bytes of a text handle.
inline uint8_t* TextBytes(Handle text) {
    return reinterpret_cast<uint8_t*>(*text);
}
