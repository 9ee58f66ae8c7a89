// The PICT interpreter's font map: Macintosh font ids of a picture to the
// font table's numbers, the classic ids named at the start of every
// picture, more added by FontName opcodes (with the [FontSubstitutes]
// list of the Windows profile as a fallback).
#include <algorithm>
#include <cstring>

#include "graphics/pict_player.h"
#include "toolbox/font_table.h"
#include "win/windows.h"

namespace graphics {
namespace {

struct NamedFont {
    int16_t id;
    const char* name;
};
constexpr NamedFont kClassicFonts[] = {
    {2, "Times New Roman"}, {3, "Arial"},        {4, "Courier New"},   {5, "Venice"},
    {6, "London"},          {7, "Athens"},       {8, "San Francisco"}, {9, "Toronto"},
    {11, "Cairo"},          {12, "Los Angeles"}, {20, "Times"},        {21, "Helvetica"},
    {22, "Courier"},        {23, "Symbol"},      {24, "Taliesin"},
};
constexpr int kSlots = 32;

int16_t NumberOf(const char* name) {
    uint8_t pascal[33] = {};
    const size_t length = std::min<size_t>(std::strlen(name), 32);
    pascal[0] = static_cast<uint8_t>(length);
    std::memcpy(pascal + 1, name, length);
    int16_t number = 0;
    GetFNum(pascal, &number);
    return number;
}

// The face the [FontSubstitutes] list gives for the name; empty when none.
void Substitute(const char* name, char* out) {
    GetProfileStringA("FontSubstitutes", name, "", out, 33);
}

}  // namespace

void PictFontsStart(PictFontMap& map) {
    for (int i = 0; i < kSlots; ++i) map.ids[i] = map.numbers[i] = -1;
    int slot = 0;
    for (const NamedFont& f : kClassicFonts) {
        map.ids[slot] = f.id;
        map.numbers[slot] = NumberOf(f.name);
        ++slot;
    }
    map.count = map.next = static_cast<int16_t>(slot);
}

void PictFontsAdd(PictFontMap& map, int16_t id, int16_t number) {
    for (int i = 0; i < map.count; ++i)
        if (map.ids[i] == id) map.ids[i] = map.numbers[i] = -1;
    map.ids[map.next] = id;
    map.numbers[map.next] = number;
    if (map.count < kSlots) ++map.count;
    map.next = static_cast<int16_t>((map.next + 1) % kSlots);
}

int16_t PictFontsFind(const PictFontMap& map, int16_t id) {
    if (id != -1) {
        for (int i = map.next - 1; i >= 0; --i)
            if (map.ids[i] == id) return map.numbers[i];
        for (int i = map.count - 1; i >= map.next; --i)
            if (map.ids[i] == id) return map.numbers[i];
    }
    return id == 0 ? 0 : 1;
}

void PictFontName(PictPlayer& p) {
    const auto length = static_cast<uint16_t>(PictWord(p));
    const int16_t id = PictWord(p);
    if (length < 2) return;
    // The name: a length-prefixed string within length - 2 bytes.
    const size_t bytes = length - 2u;
    const size_t kept = std::min(bytes, kScratchBytes);
    uint8_t* scratch = p.work->scratch;
    PictRead(p, scratch, kept);
    PictSkip(p, bytes - kept);
    if (p.reader == PictReader::Ended) return;
    char name[33] = {};
    const size_t nameLength = kept == 0 ? 0 : std::min<size_t>({scratch[0], kept - 1, 32});
    std::memcpy(name, scratch + 1, nameLength);
    int16_t number = NumberOf(name);
    if (number == 0) {
        char first[33] = {};
        Substitute(name, first);
        number = NumberOf(first);
        uint8_t systemName[33] = {};
        GetFontName(0, systemName);
        const bool isSystem = systemName[0] == std::strlen(first) &&
                              std::memcmp(systemName + 1, first, systemName[0]) == 0;
        if (number == 0 && first[0] && !isSystem) {
            char second[33] = {};
            Substitute(first, second);
            number = NumberOf(second);
        }
    }
    PictFontsAdd(p.work->fonts, id, number);
}

}  // namespace graphics
