// MENU: the classic menu template (layout in win/resources_formats.h).
#include "parser.h"

namespace qxrc {
namespace {

constexpr uint16_t kMfPopup = 0x0010;
constexpr uint16_t kMfEnd = 0x0080;
constexpr uint16_t kMfSeparator = 0x0800;

constexpr Parser::OptionWord kOptions[] = {
    {"GRAYED", 0x0001},       {"INACTIVE", 0x0002},  {"CHECKED", 0x0008},
    {"MENUBARBREAK", 0x0020}, {"MENUBREAK", 0x0040}, {"HELP", 0x4000},
};

// One entry of the menu tree. A separator keeps id 0 and an empty text, and children is filled
// only for a pop-up.
struct Item {
    uint16_t flags = 0;
    uint16_t id = 0;
    std::string text;
    bool popup = false;
    std::vector<Item> children;
};

// Item options, each optionally after a comma: GRAYED, CHECKED, ...
uint16_t Options(Parser& p) {
    return p.OptionFlags(kOptions, "a menu item option");
}

// Reads items up to and including the closing '}' or END, calling itself for each POPUP.
// CloseBlock fails at the end of the input, so an unclosed block cannot loop forever.
std::vector<Item> Items(Parser& p) {
    std::vector<Item> items;
    while (!p.CloseBlock()) {
        Item item;
        const Token& t = p.Peek();
        if (t.IsWord("POPUP")) {
            Token popup = p.Take();
            item.popup = true;
            item.text = p.ZText("the pop-up's text");
            item.flags = Options(p);
            p.OpenBlock();
            item.children = Items(p);
            // An empty list would write no entry with kMfEnd, and a reader would run on into the
            // next level's items.
            if (item.children.empty()) p.Fail(popup, "a POPUP needs at least one item");
        } else if (t.IsWord("MENUITEM")) {
            p.Take();
            if (p.Peek().IsWord("SEPARATOR")) {
                p.Take();
                item.flags = kMfSeparator;
            } else {
                item.text = p.ZText("the item's text");
                p.Expect(",");
                item.id = ToWord(p.Number(), "menu item id");
                item.flags = Options(p);
            }
        } else {
            p.Fail(t, "expected MENUITEM or POPUP, found " + t.Describe());
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Writes the tree depth first, each pop-up directly followed by its children. The last item of
// each level gets kMfEnd: a lone pop-up with two plain items gives flags 0x0090, then 0x0000 and
// 0x0080. A pop-up has no id word, so its text follows the flags at once.
void Write(ByteWriter& w, const std::vector<Item>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        uint16_t flags = item.flags;
        if (item.popup) flags |= kMfPopup;
        if (i + 1 == items.size()) flags |= kMfEnd;
        w.Word(flags);
        if (!item.popup) w.Word(item.id);
        w.Sz(item.text);
        if (item.popup) Write(w, item.children);
    }
}

}  // namespace

std::vector<uint8_t> Parser::Menu() {
    // A copy, because the token that Peek refers to is gone once OpenBlock takes it.
    const Token start = Peek();
    OpenBlock();
    std::vector<Item> items = Items(*this);
    if (items.empty()) Fail(start, "a MENU needs at least one item");
    ByteWriter w;
    w.Word(0);  // version
    w.Word(0);  // offset of the items after this header
    Write(w, items);
    return w.Take();
}

}  // namespace qxrc
