// Another program on the desktop using the clipboard, as the host drives it:
// each call opens the clipboard, does its work and closes it again.
#include <algorithm>
#include <cstring>

#include "plat/ui.h"
#include "user/clipboard.h"
#include "win/memory.h"

namespace plat {
namespace {

using user::Clipboard;
using user::Opener;
using user::TheClipboard;

// Open for the other program for the scope; false while the program has it.
class OtherOpen {
  public:
    OtherOpen() : ok_(TheClipboard().opener == Opener::None) {
        if (ok_) TheClipboard().opener = Opener::OtherProgram;
    }
    ~OtherOpen() {
        if (!ok_) return;
        TheClipboard().opener = Opener::None;
        user::FinishChange();
    }
    OtherOpen(const OtherOpen&) = delete;
    OtherOpen& operator=(const OtherOpen&) = delete;
    explicit operator bool() const { return ok_; }

  private:
    bool ok_;
};

}  // namespace

bool OtherProgramEmptiesClipboard() {
    OtherOpen open;
    if (!open) return false;
    user::EmptyFor(nullptr, true);
    return true;
}

bool OtherProgramPutsClipboardData(UINT format, const std::vector<BYTE>& bytes) {
    if (!user::IsByteFormat(format) || !TheClipboard().otherOwns) return false;
    OtherOpen open;
    if (!open) return false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes.size());
    void* p = block ? GlobalLock(block) : nullptr;
    if (!p) {
        if (block) GlobalFree(block);
        return false;
    }
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(block);
    Clipboard& c = TheClipboard();
    if (user::ClipEntry* e = user::FindEntry(c, format)) {
        user::FreeClipboardData(format, e->data);
        *e = user::ClipEntry{format, block, false};
    } else {
        c.entries.push_back(user::ClipEntry{format, block, false});
    }
    c.changed = true;
    return true;
}

std::optional<std::vector<BYTE>> OtherProgramReadsClipboardData(UINT format) {
    if (!user::IsByteFormat(format)) return std::nullopt;
    OtherOpen open;
    if (!open) return std::nullopt;
    HANDLE h = user::ClipboardData(format);
    const void* p = h ? GlobalLock(h) : nullptr;
    if (!p) return std::nullopt;
    const auto* bytes = static_cast<const BYTE*>(p);
    std::vector<BYTE> out(bytes, bytes + GlobalSize(h));
    GlobalUnlock(h);
    return out;
}

std::vector<UINT> ClipboardFormatsOffered() {
    std::vector<UINT> out;
    for (const user::ClipEntry& e : TheClipboard().entries) out.push_back(e.format);
    return out;
}

bool OtherProgramOwnsClipboard() {
    return TheClipboard().otherOwns;
}

}  // namespace plat
