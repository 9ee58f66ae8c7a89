// Text of the index languages for tests: words in the Macintosh encodings
// of their scripts, the system's locale collation (glibc locales; the
// package locales-all installs them), and, per index language, word lists
// in the order a speaker expects, which the character tables and the sort
// keys built on them are checked against.
#pragma once

#include <gtest/gtest.h>
#include <locale.h>
#include <string.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace lettertest {

enum Script {
    kRoman,
    kCentralEurope,
    kCyrillic,
    kGreek,
    kTurkish,
    kIcelandic,
    kCroatian,
    kRomanian
};

// Characters 0x80-0xFF of each encoding, as Apple's mapping tables give them
// (U+FFFD where the encoding has no character).
inline const char* const kUpperHalves[] = {
    // Mac Roman
    "ÄÅÇÉÑÖÜáàâäãåçéèêëíìîïñóòôöõúùûü†°¢£§•¶ß®©™´¨≠ÆØ∞±≤≥¥µ∂∑∏π∫ªºΩæø"
    "¿¡¬√ƒ≈∆«»…\u00A0ÀÃÕŒœ–—“”‘’÷◊ÿŸ⁄€‹›ﬁﬂ‡·‚„‰ÂÊÁËÈÍÎÏÌÓÔ\uF8FFÒÚÛÙıˆ˜¯˘˙˚¸˝˛ˇ",
    // Mac Central European
    "ÄĀāÉĄÖÜáąČäčĆćéŹźĎíďĒēĖóėôöõúĚěü†°Ę£§•¶ß®©™ę¨≠ģĮįĪ≤≥īĶ∂∑łĻļĽľĹĺŅ"
    "ņŃ¬√ńŇ∆«»…\u00A0ňŐÕőŌ–—“”‘’÷◊ōŔŕŘ‹›řŖŗŠ‚„šŚśÁŤťÍŽžŪÓÔūŮÚůŰűŲųÝýķŻŁżĢˇ",
    // Mac Cyrillic
    "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ†°Ґ£§•¶І®©™Ђђ≠Ѓѓ∞±≤≥іµґЈЄєЇїЉљЊњ"
    "јЅ¬√ƒ≈∆«»…\u00A0ЋћЌќѕ–—“”‘’÷„ЎўЏџ№Ёёяабвгдежзийклмнопрстуфхцчшщъыьэю€",
    // Mac Greek
    "Ä¹²É³ÖÜ΅àâä΄¨çéèêë£™îï•½‰ôö¦€ùûü†ΓΔΘΛΞΠß®©ΣΪ§≠°·Α±≤≥¥ΒΕΖΗΙΚΜΦΫΨΩ"
    "άΝ¬ΟΡ≈Τ«»…\u00A0ΥΧΆΈœ–―“”‘’÷ΉΊΌΎέήίόΏύαβψδεφγηιξκλμνοπώρστθωςχυζϊϋΐΰ\u00AD",
    // Mac Turkish
    "ÄÅÇÉÑÖÜáàâäãåçéèêëíìîïñóòôöõúùûü†°¢£§•¶ß®©™´¨≠ÆØ∞±≤≥¥µ∂∑∏π∫ªºΩæø"
    "¿¡¬√ƒ≈∆«»…\u00A0ÀÃÕŒœ–—“”‘’÷◊ÿŸĞğİıŞş‡·‚„‰ÂÊÁËÈÍÎÏÌÓÔ\uF8FFÒÚÛÙ\uF8A0ˆ˜¯˘˙˚¸˝˛ˇ",
    // Mac Icelandic
    "ÄÅÇÉÑÖÜáàâäãåçéèêëíìîïñóòôöõúùûüÝ°¢£§•¶ß®©™´¨≠ÆØ∞±≤≥¥µ∂∑∏π∫ªºΩæø"
    "¿¡¬√ƒ≈∆«»…\u00A0ÀÃÕŒœ–—“”‘’÷◊ÿŸ⁄€ÐðÞþý·‚„‰ÂÊÁËÈÍÎÏÌÓÔ\uF8FFÒÚÛÙıˆ˜¯˘˙˚¸˝˛ˇ",
    // Mac Croatian
    "ÄÅÇÉÑÖÜáàâäãåçéèêëíìîïñóòôöõúùûü†°¢£§•¶ß®Š™´¨≠ŽØ∞±≤≥∆µ∂∑∏š∫ªºΩžø"
    "¿¡¬√ƒ≈Ć«Č…\u00A0ÀÃÕŒœĐ—“”‘’÷◊\uF8FF©⁄€‹›Æ»–·‚„‰ÂćÁčÈÍÎÏÌÓÔđÒÚÛÙıˆ˜¯πË˚¸Êæˇ",
    // Mac Romanian
    "ÄÅÇÉÑÖÜáàâäãåçéèêëíìîïñóòôöõúùûü†°¢£§•¶ß®©™´¨≠ĂȘ∞±≤≥¥µ∂∑∏π∫ªºΩăș"
    "¿¡¬√ƒ≈∆«»…\u00A0ÀÃÕŒœ–—“”‘’÷◊ÿŸ⁄€‹›Țț‡·‚„‰ÂÊÁËÈÍÎÏÌÓÔ\uF8FFÒÚÛÙıˆ˜¯˘˙˚¸˝˛ˇ",
};

inline std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto lead = static_cast<uint8_t>(s[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
        out += c;
        i += 1 + extra;
    }
    return out;
}

inline std::string ToMac(std::string_view utf8, Script script) {
    const std::u32string upper = DecodeUtf8(kUpperHalves[script]);
    EXPECT_EQ(upper.size(), 128u) << "script " << script;
    std::string out;
    for (char32_t c : DecodeUtf8(utf8)) {
        size_t at = c < 0x80 ? std::u32string::npos : upper.find(c);
        if (c >= 0x80 && at == std::u32string::npos) {
            ADD_FAILURE() << utf8 << ": not in the encoding";
        }
        out += c < 0x80 ? static_cast<char>(c) : static_cast<char>(0x80 + at);
    }
    return out;
}

struct LanguageScript {
    uint16_t language;
    Script script;
};
inline const LanguageScript kScripts[] = {
    {20, kGreek},         {21, kIcelandic},     {24, kTurkish},  {39, kRomanian},
    {42, kCentralEurope}, {43, kCentralEurope}, {49, kCyrillic}, {56, kCentralEurope},
    {62, kCyrillic},      {68, kCroatian}};

inline Script ScriptOf(uint16_t language) {
    for (const LanguageScript& row : kScripts)
        if (row.language == language) return row.script;
    return kRoman;
}

inline std::vector<std::string> Words(std::string_view list) {
    std::vector<std::string> out;
    std::istringstream in{std::string(list)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A glibc collation by locale name.
class Collation {
  public:
    explicit Collation(const char* name)
        : loc_(newlocale(LC_COLLATE_MASK, name, static_cast<locale_t>(nullptr))) {}
    ~Collation() {
        if (loc_) freelocale(loc_);
    }
    Collation(const Collation&) = delete;
    Collation& operator=(const Collation&) = delete;

    bool Installed() const { return loc_ != nullptr; }
    int Compare(const std::string& a, const std::string& b) const {
        return strcoll_l(a.c_str(), b.c_str(), loc_);
    }
    // Equal at the first level: ignoring case and accents, a difference
    // after the words decides.
    bool SameLetters(const std::string& a, const std::string& b) const {
        return Compare(a + "2", b + "1") > 0 && Compare(a + "1", b + "2") < 0;
    }

  private:
    locale_t loc_;
};

struct OrderRow {
    uint16_t language;
    const char* locale;      // nullptr: no locale has this order; the list is ours
    std::string_view words;  // in the order the table gives them
};

// Per index language, words in the order its table gives them.
inline const OrderRow kLetterOrders[] = {
    {0, "en_US.UTF-8",
     "Adder Aerial Æsop Afar éclair Edam fild ﬁle filf naïve nasal Ørsted ostrich straße "
     "strasser"},
    {1, "fr_FR.UTF-8", "abbé abbesse cœur coffre côte coter élan elle"},
    {100, "de_DE.UTF-8", "Abend Affe Ahorn Ähre Anker Ofen Öl Onkel Straße Strasser Übel Ufer"},
    {3, nullptr, "Adler Ägypten Affe Müller Mufti Muller Straße Strauch"},
    {7, "sv_SE.UTF-8", "Ada yacht Übung yxa Zorn Zulu ål år äng Æra öra Ørsted"},
    {17, "fi_FI.UTF-8", "sauna talo yksi yö zeta åbo äiti Ærø öljy Øre"},
    {8, "es_ES.UTF-8", "anzuelo año árbol nube nulo ñandú ñu oro"},
    {8, nullptr, "cuna czar chico dama luz lyra llama mama"},
    {101, "es_ES.UTF-8", "chico cuna dama llama luz mama nube ñandú oro"},
    {12, "nb_NO.UTF-8", "abel Übel yngel zulu ærlig Ärmel Öl ørn ål Aasen"},
    {9, "da_DK.UTF-8", "abel Übel yngel zulu ærlig Ärmel Öl ørn ål Aasen"},
    {20, "el_GR.UTF-8", "άγαλμα αδελφός βήτα γάλα ζωή ήλιος θάλασσα ιστός λόγος λογοτέχνης ωραίος"},
    {21, "is_IS.UTF-8",
     "api álfur bók dúfa ðetta eyja ég inn ís oft ós ull úr yfir ýsa zeta þú ær äta öl ørn ål"},
    {24, "tr_TR.UTF-8",
     "cz çam da gz ğa ha hz ılık Irmak iğne ip İzmir jz oz öz pa sz şa ta uz üz va"},
    {39, "ro_RO.UTF-8", "azur ăla âine bun inel înger sare șase tată țară"},
    {42, "pl_PL.UTF-8",
     "arka ąsy cyrk ćma eko ęsy konik koń lustro łąka osa ósmy sum śmiech zupa źle żaba"},
    {43, "hu_HU.UTF-8", "olaj óra ozon őr öt pad út utca űr üveg vad"},
    {49, "ru_RU.UTF-8", "арбуз бегемот ёж ель жук йод кот съезд сыр щука эхо юла яма"},
    {49, nullptr, "яма apple zoo"},
    {62, "uk_UA.UTF-8", "гора ґанок дім ємність жито іній їжак йод яма apple zebra"},
    {56, "cs_CZ.UTF-8",
     "cena čaj ďábel dub hrad chata chyba ihned rak řeka sud šum úl ulice zub žena"},
    {68, "hr_HR.UTF-8",
     "cvijet čovjek ćup dno džep đak lopta ljubav mama nos njega osa sat šuma zub žena"},
    {73, "ca_ES.UTF-8", "caça cacau coll colleg col·legi collegj colm"},
};

// Words that fold to the same letters: case, accents and spellings ignored.
inline const OrderRow kSameLetters[] = {
    {0, "en_US.UTF-8", "apple Apple ÀPPLE"},
    {0, "en_US.UTF-8", "Æsop aesop"},
    {0, "en_US.UTF-8", "straße strasse"},
    {0, "en_US.UTF-8", "Øre ore"},
    {3, nullptr, "Äpfel aepfel"},
    {100, "de_DE.UTF-8", "Äpfel apfel"},
    {7, "sv_SE.UTF-8", "ärta Ærta"},
    {7, "sv_SE.UTF-8", "öra Øra"},
    {7, "sv_SE.UTF-8", "Über yber"},
    {12, "nb_NO.UTF-8", "Åse Aase AASE"},
    {12, "nb_NO.UTF-8", "ærlig Ärlig"},
    {8, nullptr, "chico Chico CHICO"},
    {8, nullptr, "llama Llama LLAMA"},
    {20, "el_GR.UTF-8", "λόγος ΛΟΓΟΣ λογοσ"},
    {49, "ru_RU.UTF-8", "ёж еж ЁЖ"},
    {24, "tr_TR.UTF-8", "Irmak ırmak"},
    {24, "tr_TR.UTF-8", "İzmir izmir"},
    {56, nullptr, "chata CHATA Chata"},
    {68, nullptr, "ljubav LJUBAV Ljubav"},
    {73, "ca_ES.UTF-8", "col·legi collegi"},
};

}  // namespace lettertest
