/*
 * Parses a dialog template resource into a caption and a list of items. LoadAlertTemplate finds
 * the resource and passes its bytes to a Reader, which walks them strictly in order, so each field
 * must be read or skipped even when its value is not wanted. A failed read sets a flag that stays
 * set, and numbers then read as 0. That lets the loader test for a cut-off template once at the
 * end.
 */
#include "support/alert_templates.h"

#include <cstring>
#include <span>

#include "toolbox/settings.h"
#include "win/resources.h"

namespace shell {
namespace {

// Reads the template's fields in order; any read past its end fails it.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> bytes) : b_(bytes) {}
    bool ok() const { return ok_; }
    uint32_t Dword() {
        // Take has already moved at_ on, so the four bytes lie behind it, lowest first: 01 00 00
        // 50 gives 0x50000001.
        return Take(4) ? uint32_t(b_[at_ - 4] | b_[at_ - 3] << 8 | b_[at_ - 2] << 16 |
                                  uint32_t(b_[at_ - 1]) << 24)
                       : 0;
    }
    uint16_t Word() { return Take(2) ? uint16_t(b_[at_ - 2] | b_[at_ - 1] << 8) : 0; }
    std::string Text() {
        std::string s;
        while (at_ < b_.size() && b_[at_] != 0) s += char(b_[at_++]);
        // Steps over the closing zero; a text that reaches the end without one fails the reader.
        ok_ = ok_ && Take(1);
        return s;
    }
    // A name or an ordinal: the ordinal, or 0 with the text in *text.
    uint16_t NameOrOrdinal(std::string* text) {
        if (at_ < b_.size() && b_[at_] == 0xFF) {
            ++at_;
            return Word();
        }
        *text = Text();
        return 0;
    }
    void Skip(size_t n) { Take(n); }

  private:
    bool Take(size_t n) {
        // Comparing with the bytes left avoids an overflow in at_ + n. The subtraction cannot
        // wrap, since at_ stays within the size.
        if (!ok_ || b_.size() - at_ < n) return ok_ = false;
        at_ += n;
        return true;
    }
    std::span<const uint8_t> b_;
    size_t at_ = 0;
    bool ok_ = true;
};

constexpr uint16_t kButtonClass = 0x80;
constexpr uint32_t kDefaultButtonStyle = 0x1;  // BS_DEFPUSHBUTTON
constexpr uint32_t kSetFont = 0x40;            // DS_SETFONT

}  // namespace

std::optional<AlertTemplate> LoadAlertTemplate(int16_t id) {
    const HMODULE module = GetQXToolsResourceInstance();
    if (!module) return std::nullopt;
    // The cast keeps a negative id within 16 bits, as an integer resource id must be: -1 becomes
    // 65535.
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(uint16_t(id)), RT_DIALOG);
    if (!found) return std::nullopt;
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    if (!data) return std::nullopt;
    Reader r({data, SizeofResource(module, found)});
    AlertTemplate t;
    std::string ignored;
    const uint32_t style = r.Dword();
    r.Dword();
    const uint16_t count = r.Word();
    r.Skip(8);
    r.NameOrOrdinal(&ignored);
    r.NameOrOrdinal(&ignored);
    t.caption = r.Text();
    // The font fields exist only with this style bit; reading them without it would shift all the
    // items.
    if (style & kSetFont) {
        r.Word();
        r.Text();
    }
    // Testing ok() ends the loop at the first failed item, however large the count is.
    for (uint16_t i = 0; i < count && r.ok(); ++i) {
        const uint32_t itemStyle = r.Dword();
        r.Dword();
        r.Skip(8);
        AlertTemplate::Item item{};
        item.id = r.Word();
        std::string className;
        const uint16_t cls = r.NameOrOrdinal(&className);
        r.NameOrOrdinal(&item.text);
        // The item type's digit in front of the text is no part of it.
        if (!item.text.empty())
            item.text.erase(0, 1);
        r.Skip(r.Word());
        item.classOrdinal = cls;
        item.style = itemStyle;
        // The low four bits hold the button type. Types 0 and 1 are push buttons; check boxes,
        // radio buttons and group boxes have higher ones.
        item.button = cls == kButtonClass && (itemStyle & 0xF) <= kDefaultButtonStyle;
        item.isDefault = item.button && (itemStyle & 0xF) == kDefaultButtonStyle;
        t.items.push_back(item);
    }
    if (!r.ok()) return std::nullopt;
    return t;
}

}  // namespace shell
