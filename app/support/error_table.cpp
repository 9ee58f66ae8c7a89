// The error reporter's table, in code order.
#include "support/error_table.h"

#include <algorithm>
#include <iterator>

#include "app/support/alerts.h"

namespace errors {
namespace {

// Maps an error code to a constant row that says which alert to run, with which icon, where its
// texts come from and when it is recorded or shown. The rows only describe: ReportError in
// errors.cpp fetches one through FindErrorRow and acts on it. The lookup is a binary search, so
// the rows must stay in ascending code order, which a compile-time check enforces. Nothing here
// changes at run time.
constexpr int8_t S = kStopIcon, N = kNoteIcon, C = kCautionIcon;
// Both alerts serve many codes, so their rows name a text source to fill ^0. Rows with an alert
// number of their own mostly rely on the caller's texts instead.
constexpr int16_t kShort = kGeneralAlert, kTall = kTallAlert;
using T = Text;
using R = Record;

// Columns follow ErrorRow: code, alert, icon, text source, list, index, record rule, show rule.
// Columns left out take the header's defaults: caller's texts, 0, 0, recorded, shown. So {2,
// kShort, S, T::kEntry, 49, 14} puts entry 14 of list 49 into ^0 and runs alert 9999 with the stop
// icon, while {100, 1003, S} runs alert 1003 with whatever ^0 the caller set. Alert 0 suppresses
// the alert but not the recording. The record rule matters only below 3000, since ReportError
// records no higher code.
constexpr ErrorRow kRows[] = {
    {2, kShort, S, T::kEntry, 49, 14},  // not enough memory
    {100, 1003, S},                     // ^0 not found
    // A record or field to go to that is not there: the window stays where
    // it was, a script records the code.
    {101, 0, S},
    {102, 0, S},
    {104, kShort, S, T::kEntry, 49, 21},
    {200, kShort, S, T::kEntry, 235, 3, R::kUnlessExportDialog},
    {201, kShort, N, T::kEntry, 236, 3},
    {203, kTall, S, T::kEntry, 238, 5},
    {204, kShort, S, T::kEntry, 235, 4, R::kOnlyWithoutDialog},
    {205, kTall, C, T::kEntry, 600, 30, R::kOnlyWithoutDialog},
    {300, kShort, S, T::kEntry, 237, 3},
    {301, 1530, S, T::kLockHolder},
    {302, 1564, S},  // the caller names the holder
    {303, 1531, S},
    {304, 1563, S, T::kLockHolder},
    {305, 8201, S, T::kLockHolder},
    {402, 1533, S, T::kSubjectField},
    {404, kTall, S, T::kEntry, 239, 1, R::kAlways, Show::kNoScript},
    {405, 1525, S},
    {407, 1573, S, T::kSubjectRelationship},
    {409, kTall, N, T::kEntry, 600, 1, R::kOnlyWithoutDialog},
    {410, kTall, N, T::kEntry, 600, 2, R::kOnlyWithoutDialog},
    {411, kShort, S, T::kEntry, 240, 6},
    {412, 24, S},
    // A field's value that failed its checks was told by the validation
    // alert; the report only records it for a script.
    {500, 0, S},
    {501, 0, S},
    {502, 0, S},
    {503, 0, S},
    {504, 0, S},
    {505, 0, S},
    {506, 0, S},
    {507, 0, S, T::kShowField},
    {508, 0, S},
    {509, 0, S, T::kShowField},
    {510, 1570, S, T::kSubjectField},
    {600, 42, S},
    {601, kTall, S, T::kEntry, 238, 2},
    {602, kTall, S, T::kEntry, 238, 3},
    {603, kTall, S, T::kEntry, 238, 4},
    {700, kShort, S, T::kEntry, 600, 26},
    {701, kTall, N, T::kEntry, 620, 3},
    {702, kTall, N, T::kEntry, 620, 4},
    {706, 1340, S, T::kImportFile, 600, 19},
    {707, 1340, S, T::kImportFile, 600, 18},
    {708, 1340, S, T::kImportFile, 600, 17},
    {709, 67, S},
    {710, kTall, S, T::kEntry, 240, 5},
    {711, kTall, N, T::kEntry, 600, 34},
    {712, kTall, N, T::kEntry, 600, 7},
    {713, 1365, S},
    {714, kTall, N, T::kEntry, 49, 2},
    {800, 1002, S},
    {801, 1007, S},
    {802, 1004, S},
    {803, 1005, S},
    {804, 1539, S},
    {805, 1528, S},
    {806, 21, S},
    {807, 1001, S},
    // Damaged privileges take the stop icon of the tall alert.
    {808, kTall, S, T::kEntry, 235, 1},
    {809, kShort, S, T::kEntry, 237, 1},
    {810, kShort, S, T::kEntry, 237, 2},
    {811, 1556, S},
    {812, 1006, S},
    {813, 3000, N},
    {814, 1566, S},
    {815, 1565, S},
    {816, kTall, S, T::kEntry, 26897, 13},
    {817, kTall, S, T::kEntry, 237, 4},
    {903, 1578, S},
    {2000, kTall, S, T::kEntry, 26897, 10},
    {2001, 1534, S},
    {2002, kTall, S, T::kEntry, 240, 3},
    {2004, 1340, S, T::kImportFile, 600, 20},
    {2005, kShort, S, T::kEntry, 240, 1},
    {2006, kShort, S, T::kEntry, 240, 2},
    {2007, kTall, S, T::kEntry, 600, 22},
    {2008, kShort, N, T::kEntry, 49, 23},
    {2009, kShort, S, T::kEntry, 238, 7},
    {2010, kTall, S, T::kEntry, 238, 8},
    {2011, kTall, S, T::kNumberedString, 0, 2000},
    {2012, kTall, S, T::kEntry, 238, 6},
    {2013, kShort, S, T::kEntry, 238, 1},
    {2014, kTall, S, T::kEntry, 26897, 17},
    {2015, kTall, S, T::kEntry, 26897, 16},
    {2017, kShort, S, T::kEntry, 235, 6},
    {3157, 1587, S},
    {3400, kShort, S, T::kEntry, 235, 3},
    {3401, 1559, S, T::kLockHolder},
    {3402, 1555, S},
    {3403, kShort, S, T::kEntry, 234, 1},
    {3404, kTall, S, T::kEntry, 234, 2},
    {3405, kTall, S, T::kEntry, 234, 3},
    {3406, kTall, N, T::kEntry, 234, 4},
    {3407, kTall, S, T::kEntry, 234, 5},
    {3408, kTall, N, T::kEntry, 49, 16},
    {3409, kTall, N, T::kEntry, 49, 15},
    {3410, kShort, S, T::kEntry, 234, 6},
    {3411, kTall, S, T::kEntry, 234, 7},
    {3412, 22607, N},
    {3418, kShort, S, T::kEntry, 234, 14},
    {3450, kTall, S, T::kEntry, 235, 2},
    {3550, kShort, N, T::kEntry, 49, 24},
    {3551, kShort, S, T::kEntry, 235, 3},
    {3552, kShort, N, T::kEntry, 49, 25},
    {3600, kShort, N, T::kEntry, 234, 11},
    {3601, kShort, N, T::kEntry, 234, 12},
    {3602, kShort, N, T::kEntry, 234, 13},
    {3603, kShort, N, T::kEntry, 234, 10},
    {3701, 525, N},
    {3702, kShort, S},  // the caller's ^0
    {3703, kShort, S},
    {3750, kShort, S, T::kEntry, 233, 1},
    {3751, kShort, S, T::kEntry, 233, 2},
    {3752, 1503, S},
    {3753, 100, N},
    {3800, 12399, N},
    {3801, kTall, N, T::kEntry, 234, 8},
    {3802, kTall, N, T::kEntry, 234, 9},
    {3850, kShort, N, T::kEntry, 236, 2},
    {3851, kShort, S, T::kEntry, 235, 5},
    {3852, kTall, S, T::kEntry, 238, 9},
    {3900, kTall, N, T::kEntry, 600, 36},
    {3901, kTall, N, T::kEntry, 600, 8},
    {3902, 1521, N},
    {3903, 1522, N},
    {3904, kShort, S, T::kEntry, 600, 3},
    {3905, kShort, S, T::kEntry, 600, 24},
    {3906, kShort, S, T::kEntry, 600, 35},
    {3907, kShort, S, T::kEntry, 600, 37},
    {3950, kShort, S, T::kEntry, 240, 4},
    {3951, 18097, S},
    {3952, 3001, S},
    {4000, 1580, S},
    {4001, kTall, S, T::kEntry, 26897, 11},
    {4002, kTall, S, T::kEntry, 26897, 12},
    {4003, 1000, S},
    {4004, kShort, S, T::kEntry, 49, 22},
    {4005, 1581, S},
    {4050, 16, S, T::kEntryIn1, 49, 5},
    {4051, kShort, S, T::kEntry, 239, 2},
    {4052, kShort, S, T::kEntry, 239, 3},
    {4053, kShort, S, T::kEntry, 239, 4},
    {4100, kShort, S, T::kEntry, 236, 1},
    {4154, kTall, N, T::kEntry, 240, 7, R::kAlways, Show::kOnce},
    {4155, kTall, N, T::kEntry, 240, 8, R::kAlways, Show::kOnce},
    {4156, kTall, N, T::kEntry, 240, 9, R::kAlways, Show::kOnce},
};

// A row inserted out of order stops the build here instead of making lookups miss at run time. The
// comparison is strict, so two neighbours with the same code still pass; the search would then
// return the first and the second would never be used.
static_assert(std::is_sorted(std::begin(kRows), std::end(kRows),
                             [](const ErrorRow& a, const ErrorRow& b) { return a.code < b.code; }));

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and the caller
// must not free it. Null is an ordinary answer: ReportError then falls back to the unknown-code
// alert, except for code 1, which shows nothing.
const ErrorRow* FindErrorRow(int16_t code) {
    // Finds the first row whose code is not below the one asked for, which need not be an exact
    // match: 103 has no row and lands on the row of 104.
    const auto* at = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                      [](const ErrorRow& r, int16_t c) { return r.code < c; });
    // The end test must come first, because a code above the last row, such as 5000, yields the
    // end position, which cannot be read. The equality test then turns a near miss like 103 into
    // null.
    return at != std::end(kRows) && at->code == code ? at : nullptr;
}

}  // namespace errors
