// Menus built from RT_MENU templates (the layout in win/resources_formats.h).
#include <cstring>
#include <optional>
#include <string>

#include "user/menu_store.h"
#include "win/errors.h"
#include "win/resources.h"

namespace plat::user {
namespace {

// Reads a template byte by byte, never past its end (when its size is
// known: `end` set).
class Reader {
  public:
    Reader(const BYTE* p, const BYTE* end) : p_(p), end_(end) {}
    std::optional<WORD> Word() {
        if (Left() < 2) return std::nullopt;
        const WORD w = static_cast<WORD>(p_[0] | (p_[1] << 8));
        p_ += 2;
        return w;
    }
    std::optional<std::string> Text() {
        const void* zero =
            end_ ? std::memchr(p_, 0, Left()) : p_ + std::strlen(reinterpret_cast<const char*>(p_));
        if (!zero) return std::nullopt;
        std::string s(reinterpret_cast<const char*>(p_), static_cast<const BYTE*>(zero) - p_);
        p_ = static_cast<const BYTE*>(zero) + 1;
        return s;
    }
    bool Skip(size_t n) {
        if (Left() < n) return false;
        p_ += n;
        return true;
    }
    size_t Left() const { return end_ ? static_cast<size_t>(end_ - p_) : SIZE_MAX; }

  private:
    const BYTE* p_;
    const BYTE* end_;
};

constexpr UINT kTemplateEnd = 0x0080;

// One level's items into `menu`, up to the item marked as its last.
bool ReadLevel(Reader& r, HMENU menu) {
    for (;;) {
        auto flags = r.Word();
        if (!flags) return false;
        std::optional<WORD> id = WORD{0};
        if (!(*flags & MF_POPUP)) id = r.Word();
        auto text = id ? r.Text() : std::nullopt;
        if (!text) return false;
        UINT itemFlags = *flags & ~(kTemplateEnd | MF_POPUP);
        // An item without text or id is a separator, however it is marked.
        if (!(*flags & MF_POPUP) && text->empty() && *id == 0) itemFlags |= MF_SEPARATOR;
        if (*flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            const bool ok =
                ReadLevel(r, sub) && AppendMenuA(menu, itemFlags | MF_POPUP,
                                                 reinterpret_cast<UINT_PTR>(sub), text->c_str());
            if (!ok) {
                DestroyMenu(sub);
                return false;
            }
        } else {
            AppendMenuA(menu, itemFlags, *id, (itemFlags & MF_SEPARATOR) ? nullptr : text->c_str());
        }
        if (*flags & kTemplateEnd) return true;
    }
}

HMENU Build(const BYTE* bytes, const BYTE* end) {
    Reader r(bytes, end);
    auto version = r.Word(), header = r.Word();
    if (!version || !header || *version != 0 || !r.Skip(*header)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HMENU menu = CreateMenu();
    if (!ReadLevel(r, menu)) {
        DestroyMenu(menu);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return menu;
}

}  // namespace
}  // namespace plat::user

extern "C" {

HMENU WINAPI LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName) {
    HRSRC info = FindResourceA(hInstance, lpMenuName, RT_MENU);
    if (!info) return nullptr;
    const void* bytes = LockResource(LoadResource(hInstance, info));
    if (!bytes) return nullptr;
    const auto* p = static_cast<const BYTE*>(bytes);
    return plat::user::Build(p, p + SizeofResource(hInstance, info));
}

HMENU WINAPI LoadMenuIndirectA(const void* lpMenuTemplate) {
    if (!lpMenuTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The template's size is not given: it ends with its last item.
    return plat::user::Build(static_cast<const BYTE*>(lpMenuTemplate), nullptr);
}

}  // extern "C"
