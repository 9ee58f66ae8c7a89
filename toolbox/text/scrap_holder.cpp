// Scrap holders of the two scrap forms.
#include "text/scrap_holder.h"

#include <cstring>
#include <vector>

#include "text/handle_array.h"
#include "text/para_style.h"
#include "text/style_scrap.h"
#include "toolbox/memory.h"

namespace text {

// Sizes, empties or frees the scrap handle that runs are written into, and reads back the start of
// an element already there. The style form gets its full size and count in advance, so elements
// can be written by index; the paragraph form is only emptied here and grows elsewhere. Once
// detached, the handle is no longer freed by its holder.
ScrapHolder::~ScrapHolder() {
    if (!detached_ && handle_) MemDisposeHandle(handle_);
}

void ScrapHolder::Dispose() {
    if (!detached_ && handle_) MemDisposeHandle(handle_);
    // Cleared so that the destructor, which runs later, does not free the handle a second time.
    handle_ = nullptr;
}

int32_t StyleScrapHolder::ElementStart(int32_t i) const {
    if (i < 0 || i >= StyleScrapCount(handle_)) return -1;
    return ReadStyleElement(handle_, i).start;
}

bool StyleScrapHolder::Resize(int32_t n) {
    // Three elements take 2 + 3 * 20 = 62 bytes; the upper bound keeps n within the 16-bit count.
    if (n < 0 || n > kMaxScrapElements || !SetHandleBytes(handle_, StyleScrapBytes(n)))
        return false;
    const int16_t count = int16_t(n);
    std::memcpy(*handle_, &count, sizeof count);
    return true;
}

int32_t ParaScrapHolder::ElementStart(int32_t i) const {
    std::vector<int32_t> offsets;
    if (!ParaScrapOffsets(handle_, offsets) || i < 0 || i >= int32_t(offsets.size())) return -1;
    return ParaElementStart(handle_, offsets[size_t(i)]);
}

bool ParaScrapHolder::Resize(int32_t n) {
    if (n != 0) return true;
    if (!SetHandleBytes(handle_, kParaScrapHead)) return false;
    std::memset(*handle_, 0, kParaScrapHead);
    return true;
}

}  // namespace text
