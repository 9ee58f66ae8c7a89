// The case and class tables (resources CONV 1 to 3 of the resource library)
// and the quote characters (SMQT 1), loaded once for the run.
#include <cstring>

#include "core/intl_tables.h"
#include "toolbox/intl_text.h"
#include "toolbox/settings.h"
#include "win/resources.h"

namespace {

constexpr DWORD kCaseTableSize = 256;
constexpr DWORD kClassTableSize = 326;  // 256 class indexes, then 70 class bytes
constexpr int kClassCount = 70;
constexpr DWORD kQuoteCount = 6;

unsigned char gLower[kCaseTableSize];
unsigned char gUpper[kCaseTableSize];
unsigned char gClasses[kClassTableSize];
bool gClassesLoaded = false;

// The resource's bytes when it exists and holds at least size bytes.
const unsigned char* Resource(const char* type, int id, DWORD size) {
    HINSTANCE inst = GetQXToolsResourceInstance();
    if (!inst) return nullptr;
    HRSRC info = FindResourceA(inst, MAKEINTRESOURCE(id), type);
    if (!info || SizeofResource(inst, info) < size) return nullptr;
    HGLOBAL data = LoadResource(inst, info);
    return data ? static_cast<const unsigned char*>(LockResource(data)) : nullptr;
}

}  // namespace

QXTOOLS_API Boolean OIULoadTextTables(void) {
    const unsigned char* lower = Resource("CONV", 1, kCaseTableSize);
    const unsigned char* upper = Resource("CONV", 2, kCaseTableSize);
    const unsigned char* classes = Resource("CONV", 3, kClassTableSize);
    if (!lower || !upper || !classes) return false;
    std::memcpy(gLower, lower, kCaseTableSize);
    std::memcpy(gUpper, upper, kCaseTableSize);
    std::memcpy(gClasses, classes, kClassTableSize);
    gClassesLoaded = true;
    return true;
}

QXTOOLS_API Boolean OIUGetSmartQuotes(unsigned char quotes[6]) {
    const unsigned char* q = Resource("SMQT", 1, kQuoteCount);
    if (!q) return false;
    std::memcpy(quotes, q, kQuoteCount);
    return true;
}

namespace tb {

const unsigned char* LowerCaseTable() {
    return gLower;
}

const unsigned char* UpperCaseTable() {
    return gUpper;
}

bool IsBlank(unsigned char c) {
    if (!gClassesLoaded) return false;
    const unsigned char index = gClasses[c];
    if (index >= kClassCount) return false;  // a class the table does not hold
    const unsigned char classByte = gClasses[kCaseTableSize + index];
    return (classByte & 0x0F) == 0 && ((classByte >> 4) & 0x07) != 1;
}

}  // namespace tb
