// Today's date for the date conversions (two-digit and missing years), from
// the local clock.
#include "intl/intl_text.h"
#include "win/systime.h"

namespace intl {

CivilDate Today() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay};
}

}  // namespace intl
