// Case-insensitive equality of Macintosh text for the time suffixes, through
// the file layer's comparison (mapped to Windows ANSI, compared by the
// system).
#include "files/os_services.h"
#include "intl/intl_text.h"

namespace intl {

bool SameTextNoCase(const unsigned char* a, int na, const unsigned char* b, int nb) {
    return engine::EqualRunsNoCase(a, na, b, nb);
}

}  // namespace intl
