// Numbers in dialog items in the system's notation.
#include "app/calc/dialog_numbers.h"

#include "app/calc/local_numbers.h"
#include "app/records/value_accessors.h"
#include "app/support/dialog_items.h"

namespace {

// Reads and writes numbers in dialog items through the local number conversions, with the item's
// own decimals as the limit where they apply.
constexpr int16_t kMostDecimals = 18;
constexpr int16_t kDefaultDecimals = 2;

bool SetDecimals(int16_t decimals) {
    return decimals >= 0 && decimals <= kMostDecimals;
}

void ShowNumber(int16_t item, double value, int16_t decimals) {
    uint8_t text[256] = {};
    DoubleToPStrLocal(value, decimals, text);
    SetItemText(item, text);
}

}  // namespace

double GetItemNumber(int16_t item) {
    uint8_t text[256] = {};
    GetItemText(item, text);
    int16_t decimals = -1;
    if (GetItemDecimals(item, &decimals) && SetDecimals(decimals)) {
        const uint8_t separator = SystemFormat().decimalSeparator;
        for (int p = 1; p <= text[0]; ++p)
            if (text[p] == separator) {
                // Extra decimals are cut, not rounded: "3.14159" with 2 decimals has its separator
                // at 2, so the length becomes 4 and "3.14" is read.
                if (p + decimals < text[0]) text[0] = uint8_t(p + decimals);
                break;
            }
    }
    return PStrToDoubleLocal(text);
}

void SetItemNumber(int16_t item, double value, bool useItemDecimals) {
    if (!useItemDecimals) return ShowNumber(item, value, kMostDecimals);
    int16_t decimals = -1;
    if (!GetItemDecimals(item, &decimals)) return;  // no decimals of its own: no number
    // An item whose decimals lie outside 0 to 18 is shown with 2.
    ShowNumber(item, value, SetDecimals(decimals) ? decimals : kDefaultDecimals);
}

void SetItemNumberRange(int16_t item, double value, double minimum, double maximum,
                        int16_t decimals) {
    // The range is set first, together with the decimals, before SetItemNumber asks the item for
    // its decimals.
    SetItemRealRange(item, minimum, maximum, decimals);
    SetItemNumber(item, value, true);
}
