// The text formats' separators from the resource library.
#include "app/exchange/separators.h"

#include "app/calc/locale_resources.h"
#include "toolbox/settings.h"
#include "win/resources.h"

namespace {

// Fills a separator set from seven consecutive bytes of a country-specific resource; on a false
// return the caller's set is left as it was.
constexpr int kSeparatorCount = 7;

}  // namespace

bool SeparatorsResource(SeparatorSet* set) {
    HINSTANCE resources = GetQXToolsResourceInstance();
    HRSRC found = FindResourceA(resources, MAKEINTRESOURCEA(CountryResourceId(1)), "WPIO");
    // The size test comes first because the copy below reads p[0] to p[6].
    if (!found || SizeofResource(resources, found) < kSeparatorCount) return false;
    const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(resources, found)));
    if (!p) return false;
    *set = SeparatorSet{p[0], p[1], p[2], p[3], p[4], p[5], p[6]};
    return true;
}
