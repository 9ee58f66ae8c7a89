// The date and time functions: building dates and times, taking them
// apart, day and month names, week numbers, today, and the conversions
// between dates or times and their texts. Dates are day numbers (day 1 is
// 1 January of year 1; day number mod 7 is 0 on a Sunday), times seconds.
#include <algorithm>
#include <cstring>
#include <limits>

#include "app/calc/calc_value_stack.h"
#include "app/calc/document_formats.h"
#include "app/calc/locale_formats.h"
#include "app/calc/value_conversions.h"
#include "app/support/numerics_calls.h"
#include "calc/evaluator_internal.h"
#include "engine/intl.h"
#include "toolbox/datetime.h"

namespace {

constexpr uint8_t kOpDate = 36, kOpDateToText = 37, kOpDay = 38, kOpDayName = 39, kOpDayofWeek = 40,
                  kOpDayofYear = 41, kOpHour = 49, kOpMinute = 65, kOpMonth = 67, kOpMonthName = 68,
                  kOpSeconds = 83, kOpTextToDate = 93, kOpTextToTime = 95, kOpTime = 96,
                  kOpTimeToText = 97, kOpToday = 98, kOpWeekofYear = 102, kOpWeekofYearFiscal = 103,
                  kOpYear = 105;

// Time keeps at most this many hours; beyond, the result is minus as many.
constexpr double kMaxHours = 32767;
constexpr double kTimeOverflow = -117961200;  // -32767 hours in seconds
constexpr double kOneOver3600 = 1.0 / 3600;
// Day and month names are cut to this many characters.
constexpr uint8_t kNameMax = 15;
constexpr int32_t kWeek = 7;

// Day arithmetic runs in 64 bits: a day number near either end of the
// 32-bit range minus the start of its year must not overflow.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

int32_t Weekday(int64_t days) {
    return int32_t(days - FloorDiv(days, kWeek) * kWeek);
}

bool HasValue(const CalcStackItem& item) {
    return item.state == kCalcValue || item.state == kCalcConstant;
}

int16_t ToShort(int64_t v) {
    return int16_t(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                       std::numeric_limits<int16_t>::max()));
}

int32_t DayNumber(int64_t month, int64_t day, int64_t year) {
    DRec date{};
    date.month = ToShort(month);
    date.day = ToShort(day);
    date.year = ToShort(year);
    int32_t days = 0;
    Intl_DRecToDays(&date, &days);
    return days;
}

DRec DateOf(double value) {
    DRec date{};
    Intl_DaysToDRec(DoubleToLong(value), &date);
    return date;
}

// A month outside 1..12 moves the year by whole years in one division.
void Date(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    const size_t at = s.top - 2;
    int64_t month = WholeArgument(c, at);
    const int64_t day = WholeArgument(c, at + 1);
    int64_t year = WholeArgument(c, at + 2);
    const int64_t shift = (month - 1 >= 0 ? (month - 1) / 12 : -((12 - month) / 12));
    month -= shift * 12;
    year += shift;
    s.items[at].payload.number = DayNumber(month, day, year);
    DropTop(c, true);
    DropTop(c, true);
    s.items[at].valueType = kCalcDate;
}

// Day, Month and Year of a date; Hour, Minute and Seconds of a time.
void TakePart(EvaluatorContext& c, uint8_t part) {
    ItemToNumber(&c.stack, c.stack.top);
    double& x = Top(c).payload.number;
    if (part == kOpDay || part == kOpMonth || part == kOpYear) {
        const DRec date = DateOf(x);
        x = part == kOpDay ? date.day : part == kOpMonth ? date.month : date.year;
    } else {
        TRec time{};
        Intl_SecondsToTRec(DoubleToLong(x), &time);
        x = part == kOpHour ? time.hours : part == kOpMinute ? time.minutes : time.seconds;
    }
    Top(c).valueType = kCalcNumber;
}

void DatePart(EvaluatorContext& c) {
    TakePart(c, c.opcode);
}

void Time(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    const size_t at = s.top - 2;
    for (size_t i = at; i <= s.top; ++i) ItemToNumber(&s, i);
    const double hours = s.items[at].payload.number;
    const double t = TruncateToIntegral(hours * 3600 + s.items[at + 1].payload.number * 60 +
                                        s.items[at + 2].payload.number);
    s.items[at].payload.number =
        hours <= kMaxHours && t * kOneOver3600 <= kMaxHours ? t : kTimeOverflow;
    DropTop(c, true);
    DropTop(c, true);
    s.items[at].valueType = kCalcTime;
}

void DayofWeek(EvaluatorContext& c) {
    ItemToNumber(&c.stack, c.stack.top);
    CalcStackItem& item = Top(c);
    if (!HasValue(item)) return;
    item.payload.number = Weekday(DoubleToLong(item.payload.number)) + 1;
    item.state = kCalcValue;
    item.valueType = kCalcNumber;
}

// The name (length-prefixed in its slot) becomes the item's text.
void PutName(EvaluatorContext& c, const uint8_t* name) {
    CalcValueStack& s = c.stack;
    const uint8_t n = std::min(name[0], kNameMax);
    if (!PutItemText(&s, s.top, name + 1, n)) return;
    SetStackItemText(&s, s.top, n ? kCalcValue : kCalcEmpty);
}

FormatNames NamesOf(DocumentRecord* document) {
    FormatNames names = SystemFormatNames();
    if (document) LoadFormatNames(document, &names);
    return names;
}

void DayName(EvaluatorContext& c) {
    if (!HasValue(Top(c))) return;
    ItemToNumber(&c.stack, c.stack.top);
    const CalcStackItem& item = Top(c);
    const uint8_t none[1] = {0};
    if (item.state == kCalcEmpty || item.payload.number < 0) {
        PutName(c, none);
        return;
    }
    const int32_t weekday = Weekday(DoubleToLong(item.payload.number));
    PutName(c, NamesOf(c.document).days[size_t(weekday)].data());
}

void MonthName(EvaluatorContext& c) {
    TakePart(c, kOpMonth);
    const CalcStackItem& item = Top(c);
    const uint8_t none[1] = {0};
    const int32_t month = DoubleToLong(item.payload.number);
    if (item.state == kCalcEmpty || item.state == kCalcInvalid || month < 1 || month > 12)
        PutName(c, none);
    else
        PutName(c, NamesOf(c.document).months[size_t(month - 1)].data());
}

// The start of week 1 of the year: the weekday start on or before 1
// January, unless that leaves fewer than four days of the year in it.
int64_t FirstFiscalWeek(int32_t year, int32_t start) {
    const int64_t january1 = DayNumber(1, 1, year);
    const int32_t w = Weekday(january1);
    int64_t j = start > w ? january1 + (start - w) - kWeek : january1 + (start - w);
    if (january1 - j > 3) j += kWeek;
    return j;
}

// DayofYear, WeekofYear and WeekofYearFiscal.
void YearCount(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    int32_t start = 0;
    if (c.opcode == kOpWeekofYearFiscal) {
        start = int32_t(std::clamp<int64_t>(int64_t(WholeArgument(c, s.top)) - 1, 0, kWeek - 1));
        DropTop(c, true);
    }
    ItemToNumber(&s, s.top);
    CalcStackItem& item = Top(c);
    if (!HasValue(item)) {
        item.payload.number = 0;
        item.valueType = kCalcNoType;
        return;
    }
    const int32_t n = DoubleToLong(item.payload.number);
    int32_t year = DateOf(n).year;
    if (c.opcode == kOpDayofYear) {
        item.payload.number = double(int64_t(n) - DayNumber(1, 1, year) + 1);
    } else if (c.opcode == kOpWeekofYear) {
        item.payload.number =
            double(FloorDiv(n, kWeek) - FloorDiv(DayNumber(1, 1, year), kWeek) + 1);
    } else {
        const DRec date = DateOf(n);
        if (date.month == 12 && date.day >= 29) ++year;
        int64_t j = FirstFiscalWeek(year, start);
        if (n < j) j = FirstFiscalWeek(year - 1, start);
        item.payload.number = double(FloorDiv(n - j, kWeek) + 1);
    }
    item.valueType = kCalcNumber;
}

void Today(EvaluatorContext& c) {
    PushCalcItem(&c.stack);
    SetItemToNow(&c.stack, true);
}

// DateToText and TimeToText: the text in the evaluating document's format,
// keeping the date or time type on the text.
void ValueText(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    ItemToNumber(&s, s.top);
    if (!HasValue(Top(c))) return;
    const uint8_t type = c.opcode == kOpDateToText ? kCalcDate : kCalcTime;
    uint8_t text[256] = {0};
    Intl_IntToStr(type, DoubleToLong(Top(c).payload.number), &FormatRecordOf(c.document), text);
    if (!PutItemText(&s, s.top, text + 1, text[0])) return;
    SetStackItemText(&s, s.top, kCalcValue);
    Top(c).valueType = type;
}

void TextValue(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    ItemToText(&s, s.top);
    CalcStackItem& item = Top(c);
    uint8_t text[256] = {0};
    text[0] = uint8_t(std::min<uint32_t>(ItemTextLength(item), 255));
    if (text[0]) std::memcpy(text + 1, ItemTextBytes(item), text[0]);
    FreeItemText(&s, s.top);
    const IntlFormatRec& format = FormatRecordOf(item.document);
    const bool date = c.opcode == kOpTextToDate;
    int32_t value = 0;
    const bool read = date ? TextToDate(text, &value, format) : TextToTime(text, &value, format);
    item.payload.number = read ? value : 0;
    item.state = read ? kCalcValue : kCalcEmpty;
    item.valueType = read ? (date ? kCalcDate : kCalcTime) : kCalcNoType;
}

constexpr OpcodeRow kRows[] = {
    {kOpDate, Date},
    {kOpDateToText, ValueText},
    {kOpDay, DatePart},
    {kOpDayName, DayName},
    {kOpDayofWeek, DayofWeek},
    {kOpDayofYear, YearCount},
    {kOpHour, DatePart},
    {kOpMinute, DatePart},
    {kOpMonth, DatePart},
    {kOpMonthName, MonthName},
    {kOpSeconds, DatePart},
    {kOpTextToDate, TextValue},
    {kOpTextToTime, TextValue},
    {kOpTime, Time},
    {kOpTimeToText, ValueText},
    {kOpToday, Today},
    {kOpWeekofYear, YearCount},
    {kOpWeekofYearFiscal, YearCount},
    {kOpYear, DatePart},
};

}  // namespace

void SetItemToNow(CalcValueStack* stack, bool date) {
    uint32_t seconds = 0;
    GetDateTime(&seconds);
    const uint8_t kind = date ? kValueDate : kValueTime;
    int32_t value = 0;
    TimestampToValue(kind, seconds, &value);
    CalcStackItem& item = stack->items[stack->top];
    FreeItemText(stack, stack->top);
    item.payload.number = value;
    item.state = kCalcConstant;
    item.valueType = kind;
}

std::span<const OpcodeRow> DateRows() {
    return kRows;
}
