// Locale information: the values Windows NT 4.0 gives for six locales, and
// the time picture that GetTimeFormatA fills from them.
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/resets.h"
#include "plat/control.h"
#include "win/errors.h"
#include "win/nls.h"
#include "win/systime.h"

namespace {

// One locale's values, cp1252. Names run Monday first, as the types do.
struct LocaleRow {
    // RowOf compares this for equality, so each sublanguage needs a row of its own.
    LCID lcid;
    const char* list;
    const char* measure;
    const char* decimal;
    const char* thousand;
    const char* leadingZero;
    const char* currency;
    const char* negativeCurrency;
    const char* dateSeparator;
    const char* timeSeparator;
    const char* shortDate;
    const char* longDate;
    // Agrees with the order in shortDate: "0" month first, "1" day first, "2" year first.
    const char* dateOrder;
    const char* timeFormat;  // ITIME: "1" 24-hour
    const char* century;
    // Nothing here derives this from timePicture, so the two must be kept in step by hand: "1"
    // goes with "HH", "0" with "h" or "H".
    const char* hourLeadingZero;
    const char* dayLeadingZero;
    const char* monthLeadingZero;
    const char* am;
    const char* pm;
    // What GetTimeFormatA fills in when the caller passes no picture.
    const char* timePicture;
    // Indexed by the offset from the first LCTYPE of the range. A name left out of an initializer
    // would be a null pointer, which Lookup reports as an unknown type.
    const char* days[7];
    const char* shortDays[7];
    const char* months[12];
    const char* shortMonths[12];
};

// clang-format off
#define EN_DAYS {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}
#define EN_SHORT_DAYS {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}
#define EN_MONTHS {"January", "February", "March", "April", "May", "June", "July", "August", \
                   "September", "October", "November", "December"}
#define EN_SHORT_MONTHS {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", \
                         "Nov", "Dec"}

// Per row: lcid; list, measure, decimal, thousand, leading zero, currency,
// negative currency; date and time separators, short and long date
// pictures; date order, time format, century, hour, day and month leading
// zeros; AM, PM, the time picture; the names.
const LocaleRow kLocales[] = {
    {0x0409, ",", "1", ".", ",", "1", "$", "0",
     "/", ":", "M/d/yy", "dddd, MMMM dd, yyyy",
     "0", "0", "0", "0", "0", "0",
     "AM", "PM", "h:mm:ss tt",
     EN_DAYS, EN_SHORT_DAYS, EN_MONTHS, EN_SHORT_MONTHS},
    {0x0809, ",", "0", ".", ",", "1", "\xa3", "1",
     "/", ":", "dd/MM/yy", "dd MMMM yyyy",
     "1", "1", "0", "1", "1", "1",
     "AM", "PM", "HH:mm:ss",
     EN_DAYS, EN_SHORT_DAYS, EN_MONTHS, EN_SHORT_MONTHS},
    {0x0407, ";", "0", ",", ".", "1", "DM", "8",
     ".", ":", "dd.MM.yy", "dddd, d. MMMM yyyy",
     "1", "1", "0", "1", "1", "1",
     "", "", "HH:mm:ss",
     {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"},
     {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"},
     {"Januar", "Februar", "M\xe4rz", "April", "Mai", "Juni", "Juli", "August", "September",
      "Oktober", "November", "Dezember"},
     {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"}},
    {0x040C, ";", "0", ",", "\xa0", "1", "F", "8",
     "/", ":", "dd/MM/yy", "dddd d MMMM yyyy",
     "1", "1", "0", "1", "1", "1",
     "", "", "HH:mm:ss",
     {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"},
     {"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."},
     {"janvier", "f\xe9vrier", "mars", "avril", "mai", "juin", "juillet", "ao\xfbt",
      "septembre", "octobre", "novembre", "d\xe9" "cembre"},
     {"janv.", "f\xe9vr.", "mars", "avr.", "mai", "juin", "juil.", "ao\xfbt", "sept.", "oct.",
      "nov.", "d\xe9" "c."}},
    {0x041D, ";", "0", ",", "\xa0", "1", "kr", "8",
     "-", ":", "yy-MM-dd", "'den 'd MMMM yyyy",
     "2", "1", "0", "1", "1", "1",
     "", "", "HH:mm:ss",
     {"m\xe5ndag", "tisdag", "onsdag", "torsdag", "fredag", "l\xf6rdag", "s\xf6ndag"},
     {"m\xe5", "ti", "on", "to", "fr", "l\xf6", "s\xf6"},
     {"januari", "februari", "mars", "april", "maj", "juni", "juli", "augusti", "september",
      "oktober", "november", "december"},
     {"jan", "feb", "mar", "apr", "maj", "jun", "jul", "aug", "sep", "okt", "nov", "dec"}},
    {0x0411, ",", "0", ".", ",", "1", "\xa5", "1",
     "/", ":", "yy/MM/dd", "yyyy/MM/dd",
     "2", "1", "0", "0", "1", "1",
     "AM", "PM", "H:mm:ss",
     EN_DAYS, EN_SHORT_DAYS, EN_MONTHS, EN_SHORT_MONTHS},
};
// clang-format on

const LocaleRow* RowOf(LCID lcid) {
    for (const LocaleRow& row : kLocales)
        if (row.lcid == lcid) return &row;
    // Not yet an error: Lookup asks the overrides before it gives up on a locale without a row.
    return nullptr;
}

// Expects the type without LOCALE_NOUSEROVERRIDE, which Lookup strips. The name types are runs of
// consecutive numbers and are turned into array indexes; the others are matched one by one. A null
// result means the type is not in the table.
const char* TableValue(const LocaleRow& r, LCTYPE type) {
    // LOCALE_SDAYNAME1 + 6 gives days[6], Sunday; + 7 is past the array and falls through to the
    // next range.
    if (type >= LOCALE_SDAYNAME1 && type < LOCALE_SDAYNAME1 + 7)
        return r.days[type - LOCALE_SDAYNAME1];
    if (type >= LOCALE_SABBREVDAYNAME1 && type < LOCALE_SABBREVDAYNAME1 + 7)
        return r.shortDays[type - LOCALE_SABBREVDAYNAME1];
    if (type >= LOCALE_SMONTHNAME1 && type < LOCALE_SMONTHNAME1 + 12)
        return r.months[type - LOCALE_SMONTHNAME1];
    if (type >= LOCALE_SABBREVMONTHNAME1 && type < LOCALE_SABBREVMONTHNAME1 + 12)
        return r.shortMonths[type - LOCALE_SABBREVMONTHNAME1];
    switch (type) {
        case LOCALE_SLIST:
            return r.list;
        case LOCALE_IMEASURE:
            return r.measure;
        case LOCALE_SDECIMAL:
            return r.decimal;
        case LOCALE_STHOUSAND:
            return r.thousand;
        case LOCALE_ILZERO:
            return r.leadingZero;
        case LOCALE_SCURRENCY:
            return r.currency;
        case LOCALE_INEGCURR:
            return r.negativeCurrency;
        case LOCALE_SDATE:
            return r.dateSeparator;
        case LOCALE_STIME:
            return r.timeSeparator;
        case LOCALE_SSHORTDATE:
            return r.shortDate;
        case LOCALE_SLONGDATE:
            return r.longDate;
        case LOCALE_IDATE:
            return r.dateOrder;
        case LOCALE_ITIME:
            return r.timeFormat;
        case LOCALE_ICENTURY:
            return r.century;
        case LOCALE_ITLZERO:
            return r.hourLeadingZero;
        case LOCALE_IDAYLZERO:
            return r.dayLeadingZero;
        case LOCALE_IMONLZERO:
            return r.monthLeadingZero;
        case LOCALE_S1159:
            return r.am;
        case LOCALE_S2359:
            return r.pm;
        case LOCALE_STIMEFORMAT:
            return r.timePicture;
        default:
            return nullptr;
    }
}

// Values set by the host: a text, or none for a value made undeliverable.
std::mutex g_lock;
// Callers must hold g_lock. A missing key means the table's value applies, while a key holding
// nullopt makes the lookup fail. The map is built on first use and never destroyed, so code
// running during static initialization or process exit can still reach it.
std::map<std::pair<LCID, LCTYPE>, std::optional<std::string>>& Overrides() {
    static auto* values = new std::map<std::pair<LCID, LCTYPE>, std::optional<std::string>>;
    return *values;
}

// Zero and both default markers end up as the user's default locale. The setters do not come
// through here, so they must be given the actual LCID for Lookup to find their value.
LCID Resolve(LCID locale) {
    if (locale == 0 || locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT)
        return GetUserDefaultLCID();
    return locale;
}

// The value, or the error that GetLocaleInfoA reports.
std::optional<std::string> Lookup(LCID locale, LCTYPE type, DWORD* error) {
    const LCID lcid = Resolve(locale);
    // The flag must go before the map and the table are searched, as both are keyed by the bare
    // type. Host values therefore apply with or without it.
    type &= ~static_cast<LCTYPE>(LOCALE_NOUSEROVERRIDE);
    const LocaleRow* row = RowOf(lcid);
    {
        // Host values come before the check for a missing row, so a host can supply values for a
        // locale that the table lacks. The result is copied out while the lock is held.
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = Overrides().find({lcid, type});
        if (it != Overrides().end()) {
            if (!it->second) *error = ERROR_INVALID_FLAGS;
            return it->second;
        }
    }
    // An unknown locale and an unknown type give different errors, so this has to be tested before
    // the table is read.
    if (!row) {
        *error = ERROR_INVALID_PARAMETER;
        return std::nullopt;
    }
    const char* value = TableValue(*row, type);
    if (!value) {
        *error = ERROR_INVALID_FLAGS;
        return std::nullopt;
    }
    return std::string(value);
}

// Copies the text with its terminator as the NLS calls do.
int Deliver(const std::string& text, LPSTR out, int count) {
    // Counts include the terminator: "HH:mm:ss" needs 9. A count of 0 returns that 9 without
    // touching the buffer; a count of 8 fails with 0 and writes nothing, not even a shortened
    // text.
    const int needed = static_cast<int>(text.size()) + 1;
    if (count == 0) return needed;
    if (count < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, text.c_str(), static_cast<size_t>(needed));
    return needed;
}

// One element of a time picture and the text that stood before it.
struct Piece {
    // Kept with the element that follows it, so that dropping seconds also drops the colon in
    // front of them.
    std::string before;
    char letter = 0;  // h H m s t, 0 for the trailing text
    int width = 0;
};

// Pads to two digits at most: 5 gives "5" for width 1 and "05" for width 2 or more.
std::string TwoDigits(int value, int width) {
    std::string s = std::to_string(value);
    if (width >= 2 && s.size() < 2) s = "0" + s;
    return s;
}

// Works in two passes, since a separator can be kept or dropped only once the element after it is
// known. For 15:04 with TIME_NOSECONDS, "h:mm:ss tt" splits into h, ":" m, ":" s, " " t and an
// empty tail; the s piece is skipped, which leaves "3:04 PM" with the marker "PM".
std::string FormatTime(const std::string& picture, const SYSTEMTIME& t, DWORD flags,
                       const std::string& am, const std::string& pm) {
    // Split the picture into its elements, each with the text before it.
    std::vector<Piece> pieces(1);
    // The last piece is always the open one: text gathers in it until an element letter closes it.
    for (size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == '\'') {
            size_t end = picture.find('\'', i + 1);
            // An unclosed quote takes the rest of the picture as plain text; i then passes the end
            // and the loop stops.
            if (end == std::string::npos) end = picture.size();
            pieces.back().before += picture.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (std::strchr("hHmst", c) != nullptr) {
            size_t run = 1;
            while (i + run < picture.size() && picture[i + run] == c) ++run;
            pieces.back().letter = c;
            pieces.back().width = static_cast<int>(run);
            // Opens the next piece. After the loop the last one still has letter 0 and holds the
            // text behind the final element.
            pieces.emplace_back();
            i += run;
            continue;
        }
        pieces.back().before += c;
        ++i;
    }
    // Hour 0 counts as morning and hour 12 as afternoon.
    const std::string& marker = t.wHour < 12 ? am : pm;
    std::string out;
    for (const Piece& p : pieces) {
        char letter = p.letter;
        // These skips must stay ahead of appending p.before, or the separators of dropped elements
        // would remain. "HH:mm:ss" without minutes and seconds becomes just the hour.
        if ((flags & TIME_NOMINUTESORSECONDS) && (letter == 'm' || letter == 's')) continue;
        if ((flags & TIME_NOSECONDS) && letter == 's') continue;
        if ((flags & TIME_NOTIMEMARKER) && letter == 't') continue;
        // Only the hour changes; the marker stays unless TIME_NOTIMEMARKER is given too, so
        // 15:04:05 in "h:mm:ss tt" reads "15:04:05 PM".
        if ((flags & TIME_FORCE24HOURFORMAT) && letter == 'h') letter = 'H';
        out += p.before;
        switch (letter) {
            case 'h':
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                out += TwoDigits(t.wHour % 12 == 0 ? 12 : t.wHour % 12, p.width);
                break;
            case 'H':
                out += TwoDigits(t.wHour, p.width);
                break;
            case 'm':
                out += TwoDigits(t.wMinute, p.width);
                break;
            case 's':
                out += TwoDigits(t.wSecond, p.width);
                break;
            case 't':
                // A single t takes the first character of the marker; substr gives an empty text
                // when the marker is empty.
                out += p.width == 1 ? marker.substr(0, 1) : marker;
                break;
            default:
                break;
        }
    }
    return out;
}

void ResetLocaleValuesStep() {
    plat::ResetLocaleValues();
}
// Ties the host's values to the Settings stage; once the step has run, the table's values show
// again.
const plat::ResetRegistration g_reset(plat::ResetStage::Settings, ResetLocaleValuesStep);

}  // namespace

namespace plat {

// Replaces an earlier value for the same pair, including one marked undeliverable. Neither the
// locale nor the type is checked against the table.
void SetLocaleValue(LCID lcid, LCTYPE type, const std::string& text) {
    std::lock_guard<std::mutex> guard(g_lock);
    Overrides()[{lcid, type}] = text;
}

// Stores an entry without text instead of erasing the key, since erasing would bring the table's
// value back. Lookup then reports ERROR_INVALID_FLAGS.
void SetLocaleValueUndeliverable(LCID lcid, LCTYPE type) {
    std::lock_guard<std::mutex> guard(g_lock);
    Overrides()[{lcid, type}] = std::nullopt;
}

void ResetLocaleValues() {
    std::lock_guard<std::mutex> guard(g_lock);
    Overrides().clear();
}

}  // namespace plat

extern "C" {

int WINAPI GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData) {
    // A null buffer is accepted only with a count of 0, the request for the needed size.
    if (cchData < 0 || (cchData > 0 && !lpLCData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD error = 0;
    const std::optional<std::string> value = Lookup(Locale, LCType, &error);
    if (!value) {
        SetLastError(error);
        return 0;
    }
    return Deliver(*value, lpLCData, cchData);
}

int WINAPI GetTimeFormatA(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCSTR lpFormat,
                          LPSTR lpTimeStr, int cchTime) {
    if (cchTime < 0 || (cchTime > 0 && !lpTimeStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD error = 0;
    std::string picture;
    // With the caller's own picture the locale supplies only the AM and PM texts, so an unknown
    // locale does not fail the call.
    if (lpFormat) {
        picture = lpFormat;
    } else {
        const std::optional<std::string> own = Lookup(Locale, LOCALE_STIMEFORMAT, &error);
        if (!own) {
            SetLastError(error);
            return 0;
        }
        picture = *own;
    }
    SYSTEMTIME now{};
    if (!lpTime) GetLocalTime(&now);
    const SYSTEMTIME& t = lpTime ? *lpTime : now;
    // Checked even when the picture or the flags leave the field out. The date fields and
    // milliseconds are not looked at.
    if (t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A marker that cannot be looked up becomes an empty text; the error stored here is not
    // reported.
    const std::string am = Lookup(Locale, LOCALE_S1159, &error).value_or("");
    const std::string pm = Lookup(Locale, LOCALE_S2359, &error).value_or("");
    return Deliver(FormatTime(picture, t, dwFlags, am, pm), lpTimeStr, cchTime);
}

}  // extern "C"
