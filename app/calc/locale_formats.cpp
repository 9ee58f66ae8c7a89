// The system's format record, names record and locale defaults, read from
// the Windows locale; the names record's stored form.
#include "app/calc/locale_formats.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/records/value_accessors.h"
#include "app/support/languages.h"
#include "app/support/shell_strings.h"
#include "toolbox/intl_text.h"
#include "win/nls.h"

namespace {

// Turns the Windows locale into three shared records: the format record behind SystemFormat(), the
// names with the long-date pattern, and the currency and measurement defaults. BuildSystemFormats
// fills them and has to run before the accessors return anything useful. The format record and the
// defaults come from the user's locale, the names from the system's. Texts sit in length-prefixed
// slots and are cut to fit. WriteFormatNames and ReadFormatNames convert the names record to and
// from a fixed byte layout.
constexpr LCID kFallbackLocale = 0x0409;  // English (United States)
constexpr int16_t kBooleanList = 9, kFalseLetters = 3, kTrueLetters = 4;
constexpr int16_t kQuarterList = 400;
constexpr uint8_t kRegionUsingComma = 14;
constexpr uint8_t kMacNoBreakSpace = 0xCA;

// Slot sizes of the record's texts: characters, without the length byte.
constexpr size_t kMarkerChars = 5, kSuffixChars = 9, kLetterChars = 5, kCurrencyChars = 3;
// Quarter texts give up one byte more than the length byte, because the last quarter slot shares
// its final byte with the first long-date code.
constexpr size_t kNameChars = kNameSlot - 1, kQuarterChars = kQuarterSlot - 2;
constexpr size_t kLiteralChars = kLiteralSlot - 1;

// Offsets of the names record's fields.
constexpr size_t kDaysAt = 2, kMonthsAt = 114, kQuartersAt = 306, kCodesAt = 561, kLiteralsAt = 566;
// These checks tie the offsets to the slot sizes; a changed slot size stops the build instead of
// shifting the stored form. Here 2 + 7 * 16 = 114.
static_assert(kDaysAt + 7 * kNameSlot == kMonthsAt);
static_assert(kMonthsAt + 12 * kNameSlot == kQuartersAt);
// The + 1 is the shared byte: 306 + 8 * 32 = 562, while the codes start at 561. A quarter text
// ends at byte 560 at the latest, so it never reaches the code.
static_assert(kQuartersAt + 8 * kQuarterSlot == kCodesAt + 1);
static_assert(kCodesAt + kLongDateSlots == kLiteralsAt);
static_assert(kLiteralsAt + kLongDateSlots * kLiteralSlot == kFormatNamesBytes);

FormatNames g_names;
LocaleDefaults g_defaults;

// Copies at most limit characters of a text into a length-prefixed slot.
void PutText(std::string_view text, uint8_t* slot, size_t limit) {
    // Bytes after the text are left as they were, so a caller that needs them zero has to clear
    // the slot first.
    const size_t n = std::min(text.size(), limit);
    slot[0] = uint8_t(n);
    std::memcpy(slot + 1, text.data(), n);
}

std::string_view TextOf(const uint8_t* slot) {
    return {reinterpret_cast<const char*>(slot + 1), slot[0]};
}

// A locale value in the program's character set; the value of English
// (United States) when the locale cannot deliver it.
std::string LocaleText(LCID locale, LCTYPE type) {
    char buffer[256] = {};
    int n = GetLocaleInfoA(locale, type, buffer, sizeof buffer);
    // The count includes the closing zero, so 0 means failure, and the text below is n - 1 bytes
    // long.
    if (n <= 0) n = GetLocaleInfoA(kFallbackLocale, type, buffer, sizeof buffer);
    if (n <= 0) return {};
    std::string text(buffer, size_t(n - 1));
    // Mapped before anyone looks at it, so later comparisons and stored bytes are in the Mac
    // character set.
    MapText(reinterpret_cast<unsigned char*>(text.data()), int32_t(text.size()), kMapWinToMac, 0);
    return text;
}

std::string UserText(LCTYPE type) {
    return LocaleText(LOCALE_USER_DEFAULT, type);
}
bool UserFlag(LCTYPE type) {
    // Anything but exactly "1" is false, including an empty value.
    return UserText(type) == "1";
}
uint8_t FirstOf(const std::string& text) {
    // A separator of several characters keeps only its first; an empty one is stored as 0.
    return text.empty() ? 0 : uint8_t(text[0]);
}

// The AM or PM text as stored: a blank in front unless empty or there.
void PutMarker(std::string text, uint8_t* slot) {
    // "AM" is stored as " AM". The blank counts towards the five characters, so a five-letter
    // marker loses its last letter.
    if (!text.empty() && text[0] != ' ') text.insert(text.begin(), ' ');
    PutText(text, slot, kMarkerChars);
}

// What the hour alone, on the 24-hour clock, carries after its digits.
std::string HourSuffix() {
    char buffer[256] = {};
    const int n =
        GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOMINUTESORSECONDS | TIME_FORCE24HOURFORMAT,
                       nullptr, nullptr, buffer, sizeof buffer);
    if (n <= 0) return {};
    std::string text(buffer, size_t(n - 1));
    MapText(reinterpret_cast<unsigned char*>(text.data()), int32_t(text.size()), kMapWinToMac, 0);
    // Without a leading digit there is no telling where the hour ends, so no suffix is taken.
    if (text.empty() || text[0] < '0' || text[0] > '9') return {};
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // "14 Uhr" gives " Uhr"; a bare "14" gives an empty suffix.
    return text.substr(digits);
}

bool SameText(const uint8_t* a, const uint8_t* b) {
    // Two empty texts count as equal, which is why FillMarkers tests for an empty marker first.
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

void FillMarkers(IntlFormatRec* f) {
    PutMarker(UserText(LOCALE_S1159), f->morningSuffix);
    PutMarker(UserText(LOCALE_S2359), f->eveningSuffix);
    PutText(HourSuffix(), f->hour24Suffix, kSuffixChars);
    // One marker for both halves of the day marks the 24-hour clock.
    if (f->morningSuffix[0] != 0 && SameText(f->morningSuffix, f->eveningSuffix)) {
        // The copy fits: a marker has at most 5 characters and this slot holds 9. The half-day
        // markers are cleared only after it.
        std::memcpy(f->hour24Suffix, f->morningSuffix, 1u + f->morningSuffix[0]);
        f->morningSuffix[0] = f->eveningSuffix[0] = 0;
    }
    // Drops a 24-hour suffix that merely repeats a half-day marker. After the branch above both
    // markers are empty, so the suffix copied there survives.
    if (SameText(f->hour24Suffix, f->morningSuffix) || SameText(f->hour24Suffix, f->eveningSuffix))
        f->hour24Suffix[0] = 0;
}

void PutListText(int16_t list, int16_t index, uint8_t* slot, size_t limit) {
    uint8_t text[256];
    GetIndexedString(text, list, index);
    PutText(TextOf(text), slot, limit);
}

void BuildRecord(IntlFormatRec* f) {
    *f = IntlFormatRec{};
    f->length = kIntlFormatLength;
    const uint8_t region = uint8_t(GetMacCountryCodeFromWin());
    // Set before the code set further down, which is derived from the language chosen here.
    f->language = IsLanguageOffered(region) ? region : DefaultIndexLanguage();
    f->listSeparator = region == kRegionUsingComma ? ',' : FirstOf(UserText(LOCALE_SLIST));
    f->thousandsSeparator = FirstOf(UserText(LOCALE_STHOUSAND));
    // Compared with the Mac code because LocaleText has already mapped the character.
    if (f->thousandsSeparator == kMacNoBreakSpace) f->thousandsSeparator = ' ';
    f->decimalSeparator = FirstOf(UserText(LOCALE_SDECIMAL));
    const std::string order = UserText(LOCALE_IDATE);
    // "1" is day first and "2" is year first; anything else, an empty value included, counts as
    // month first.
    f->dateOrder = order == "1" ? 1 : order == "2" ? 2 : 0;
    f->dateSeparator = FirstOf(UserText(LOCALE_SDATE));
    f->timeSeparator = FirstOf(UserText(LOCALE_STIME));
    FillMarkers(f);
    f->monthLeadingZero = UserFlag(LOCALE_IMONLZERO);
    f->dayLeadingZero = UserFlag(LOCALE_IDAYLZERO);
    f->fourDigitYears = UserFlag(LOCALE_ICENTURY);
    f->hourLeadingZero = UserFlag(LOCALE_ITLZERO);
    f->twelveHourClock = UserText(LOCALE_ITIME) == "0";
    f->keepDateSeparator = 0;
    f->codeSet = uint8_t(OIUIndexLang2CodeSet(f->language));
    PutListText(kBooleanList, kTrueLetters, f->trueLetters, kLetterChars);
    PutListText(kBooleanList, kFalseLetters, f->falseLetters, kLetterChars);
}

void BuildNames(FormatNames* names) {
    *names = FormatNames{};
    const LCID system = LOCALE_SYSTEM_DEFAULT;
    // The length of Monday's short name stands for all the days: "Mon" gives 3.
    names->abbreviationLength = int16_t(LocaleText(system, LOCALE_SABBREVDAYNAME1).size());
    // Day 0 takes the name at (0 + 6) % 7 = 6, the locale's seventh, Sunday; day 1 takes offset 0,
    // Monday.
    for (int day = 0; day < 7; ++day) {
        // The locale counts from Monday; the record from Sunday.
        const LCTYPE type = LOCALE_SDAYNAME1 + LCTYPE((day + 6) % 7);
        PutText(LocaleText(system, type), names->days[size_t(day)].data(), kNameChars);
    }
    for (int month = 0; month < 12; ++month)
        PutText(LocaleText(system, LOCALE_SMONTHNAME1 + LCTYPE(month)),
                names->months[size_t(month)].data(), kNameChars);
    // List entries count from 1, hence q + 1 for the eight texts.
    for (int q = 0; q < 8; ++q)
        PutListText(kQuarterList, int16_t(q + 1), names->quarters[size_t(q)].data(), kQuarterChars);
    ParseLongDatePattern(LocaleText(system, LOCALE_SLONGDATE), names);
}

void BuildDefaults(LocaleDefaults* d) {
    *d = LocaleDefaults{};
    PutText(UserText(LOCALE_SCURRENCY), d->currency.data(), kCurrencyChars);
    if (UserFlag(LOCALE_ILZERO)) d->numberFlags |= kLeadingZero;
    // Negative currency modes that write the symbol before the number.
    static constexpr int kSymbolFirst[] = {0, 1, 2, 3, 9, 11, 12, 14};
    const std::string mode = UserText(LOCALE_INEGCURR);
    // An empty mode becomes -1 because atoi would turn it into 0, which is in the table.
    const int m = mode.empty() ? -1 : std::atoi(mode.c_str());
    if (std::find(std::begin(kSymbolFirst), std::end(kSymbolFirst), m) != std::end(kSymbolFirst))
        d->numberFlags |= kCurrencyFirst;
    // Only "1", the U.S. system, is not metric; an empty value counts as metric.
    d->metric = UserText(LOCALE_IMEASURE) != "1";
}

// ---- Long-date pattern -------------------------------------------------------------------

uint8_t CodeOfRun(char letter, size_t length) {
    // The run's length picks the form: "d" and "dd" are the day number, "ddd" and "dddd" the
    // weekday name. A length with no meaning here, such as "yyy", gives 0, and its slot then has
    // no code.
    switch (letter) {
        case 'd':
            return length <= 2 ? kLongDateDay : length <= 4 ? kLongDateWeekday : 0;
        case 'M':
            return length <= 2 ? kLongDateMonth : length <= 4 ? kLongDateMonthName : 0;
        case 'y':
            return length == 1 || length == 2 || length == 4 ? kLongDateYear : 0;
        default:
            return 0;
    }
}

void AppendLiteral(FormatNames* names, size_t slot, std::string_view text) {
    uint8_t* literal = names->longDateLiterals[slot].data();
    for (char c : text) {
        if (literal[0] >= kLiteralChars) return;  // cut to the slot
        // literal[0] is the length, so raising it first yields the next free byte. The slot has to
        // start out zeroed.
        literal[++literal[0]] = uint8_t(c);
    }
}

// High byte first whatever the machine's order: 3 is written as 0, 3.
void PutU16(uint8_t* at, uint16_t v) {
    at[0] = uint8_t(v >> 8);
    at[1] = uint8_t(v);
}

}  // namespace

// Splits the pattern into elements, each with the literal text that follows it. Slot 0 holds only
// text before the first element, so its code stays 0. "dddd, MMMM d, yyyy" gives weekday and ", "
// in slot 1, month name and " " in slot 2, day and ", " in slot 3, and year in slot 4.
void ParseLongDatePattern(std::string_view pattern, FormatNames* names) {
    names->longDateCodes = {};
    names->longDateLiterals = {};
    size_t slot = 0, run = 0;
    char runLetter = 0;  // 0: no run (also right after a quoted text)
    bool quoted = false;
    std::string quote;
    const auto endRun = [&] {
        if (runLetter != 0) {
            const uint8_t code = CodeOfRun(runLetter, run);
            if (code != 0) names->longDateCodes[slot] = code;
        }
        runLetter = 0;
        run = 0;
    };
    for (char c : pattern) {
        if (quoted) {
            if (c == '\'') {
                quoted = false;
                // Appended to the current slot, so quoted text joins any plain literal around it,
                // and letters such as d inside it start no element.
                AppendLiteral(names, slot, quote);
            } else {
                quote += c;
            }
            continue;
        }
        if (runLetter != 0 && c == runLetter) {
            ++run;
            continue;
        }
        // Any character that does not extend the run closes it, so its code is stored while slot
        // still points at its element.
        endRun();
        if (c == 'd' || c == 'M' || c == 'y') {
            if (slot + 1 >= kLongDateSlots) return;  // a fifth element ends the parse
            ++slot;
            runLetter = c;
            run = 1;
        } else if (c == '\'') {
            quoted = true;
            quote.clear();
        } else {
            AppendLiteral(names, slot, std::string_view(&c, 1));
        }
    }
    // A run at the pattern's end has no later character to close it; without this the "yyyy" above
    // would lose its code.
    endRun();
}

void WriteFormatNames(const FormatNames& n, uint8_t* out) {
    // The buffer must hold kFormatNamesBytes. Clearing it first makes the bytes behind short texts
    // zero, so equal records give equal bytes.
    std::memset(out, 0, kFormatNamesBytes);
    PutU16(out, uint16_t(n.abbreviationLength));
    for (size_t i = 0; i < 7; ++i)
        PutText(TextOf(n.days[i].data()), out + kDaysAt + i * kNameSlot, kNameChars);
    for (size_t i = 0; i < 12; ++i)
        PutText(TextOf(n.months[i].data()), out + kMonthsAt + i * kNameSlot, kNameChars);
    for (size_t i = 0; i < 8; ++i)
        PutText(TextOf(n.quarters[i].data()), out + kQuartersAt + i * kQuarterSlot, kQuarterChars);
    for (size_t i = 0; i < kLongDateSlots; ++i) {
        out[kCodesAt + i] = n.longDateCodes[i];
        PutText(TextOf(n.longDateLiterals[i].data()), out + kLiteralsAt + i * kLiteralSlot,
                kLiteralChars);
    }
}

void ReadFormatNames(const uint8_t* b, FormatNames* n) {
    *n = FormatNames{};
    // Joined as unsigned and only then made signed, so a negative length written by PutU16 comes
    // back unchanged.
    n->abbreviationLength = int16_t(uint16_t(b[0] << 8 | b[1]));
    // A length byte larger than its slot is cut to the slot.
    const auto get = [](const uint8_t* at, uint8_t* slot, size_t limit) {
        // The limit is applied to the view itself, so the length byte cannot make it run into the
        // next slot.
        PutText(
            std::string_view(reinterpret_cast<const char*>(at + 1), std::min<size_t>(at[0], limit)),
            slot, limit);
    };
    for (size_t i = 0; i < 7; ++i) get(b + kDaysAt + i * kNameSlot, n->days[i].data(), kNameChars);
    for (size_t i = 0; i < 12; ++i)
        get(b + kMonthsAt + i * kNameSlot, n->months[i].data(), kNameChars);
    for (size_t i = 0; i < 8; ++i)
        get(b + kQuartersAt + i * kQuarterSlot, n->quarters[i].data(), kQuarterChars);
    for (size_t i = 0; i < kLongDateSlots; ++i) {
        n->longDateCodes[i] = b[kCodesAt + i];
        get(b + kLiteralsAt + i * kLiteralSlot, n->longDateLiterals[i].data(), kLiteralChars);
    }
}

// Each builder resets its record before filling it, so a repeated call replaces everything, and
// references handed out earlier see the new values.
void BuildSystemFormats() {
    BuildRecord(&SystemFormat());
    BuildNames(&g_names);
    BuildDefaults(&g_defaults);
}

const FormatNames& SystemFormatNames() {
    return g_names;
}

const LocaleDefaults& SystemLocaleDefaults() {
    return g_defaults;
}
