// Break tables of word selection and line breaking (internal to the toolbox
// library; contents in word_break_tables.cpp).
#pragma once

namespace tb {

struct BreakTable {
    int classCount;
    int endClass;                   // the class that stands for the end of the text
    const unsigned char* classes;   // 256 entries: character -> class
    const unsigned char* backward;  // one row of classCount entries per state, from state 1
    const unsigned char* forward;
};

extern const BreakTable kWordSelection;
extern const BreakTable kLineBreaks;

}  // namespace tb
