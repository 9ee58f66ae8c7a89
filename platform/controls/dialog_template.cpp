// Reading dialog templates byte by byte, never past the end given.
#include "controls/dialog_template.h"

namespace plat::controls {
namespace {

// Converts dialog templates between packed bytes and DialogTemplate values. ReadDialogTemplate
// pulls the fields in layout order through a Reader, whose position only moves forward and whose
// failure flag, once set off by a short read, stays that way; Byte gives 0 past the end, so
// parsing checks ok() at a few points rather than after every field. WriteDialogTemplate pushes
// the classic layout through a Writer in the order the reader expects, so the two must change
// together. Numbers are little-endian, with no alignment padding.
class Reader {
  public:
    Reader(const BYTE* p, size_t n) : p_(p), n_(n) {}
    bool ok() const { return ok_; }

    BYTE Byte() {
        if (at_ >= n_) {
            ok_ = false;
            return 0;
        }
        return p_[at_++];
    }
    WORD Word() {
        // Read in its own statement because the operands of | have no fixed evaluation order;
        // bytes 34 12 give 0x1234.
        const WORD lo = Byte();
        return static_cast<WORD>(lo | (Byte() << 8));
    }
    DWORD Dword() {
        const DWORD lo = Word();
        return lo | (static_cast<DWORD>(Word()) << 16);
    }
    short Short() { return static_cast<short>(Word()); }
    std::string Sz() {
        std::string s;
        while (ok_) {
            const BYTE b = Byte();
            // A zero is either the terminator or Byte's answer at the end; only the latter leaves
            // ok_ false.
            if (!ok_ || b == 0) break;
            s += static_cast<char>(b);
        }
        return s;
    }
    NameOrOrdinal SzOrOrd() {
        NameOrOrdinal n;
        // A lead byte of 0xFF announces an ordinal: FF 80 00 is 0x80. At the end of the data Sz
        // runs instead and records the failure.
        if (at_ < n_ && p_[at_] == 0xFF) {
            ++at_;
            n.isOrdinal = true;
            n.ordinal = Word();
        } else {
            n.text = Sz();
        }
        return n;
    }
    std::vector<BYTE> Bytes(size_t count) {
        // Subtracting cannot wrap, since at_ never passes n_; adding count to at_ could.
        if (count > n_ - at_) {
            ok_ = false;
            return {};
        }
        std::vector<BYTE> out(p_ + at_, p_ + at_ + count);
        at_ += count;
        return out;
    }

  private:
    const BYTE* p_;
    size_t n_;
    size_t at_ = 0;
    bool ok_ = true;
};

constexpr DWORD kExtendedSignature = 0xFFFF0001;
constexpr DWORD kSetFont = 0x0040;
// The fewest bytes an item takes: the smallest item of the classic layout.
constexpr size_t kLeastItem = 4 + 4 + 4 * 2 + 2 + 1 + 1 + 2;

}  // namespace

const char* ClassOfOrdinal(WORD ordinal) {
    static constexpr const char* kNames[] = {"Button",  "Edit",      "Static",
                                             "ListBox", "ScrollBar", "ComboBox"};
    // Guards the table index: 0x82 picks entry 2, "Static".
    if (ordinal < 0x80 || ordinal > 0x85) return nullptr;
    return kNames[ordinal - 0x80];
}

std::optional<DialogTemplate> ReadDialogTemplate(const BYTE* bytes, size_t size) {
    if (!bytes) return std::nullopt;
    Reader r(bytes, size);
    DialogTemplate t;
    // The classic layout has no signature, so this value is then already the style.
    const DWORD first = r.Dword();
    t.extended = first == kExtendedSignature;
    if (t.extended) {
        t.helpId = r.Dword();
        t.exStyle = r.Dword();
        t.style = r.Dword();
    } else {
        t.style = first;
        t.exStyle = r.Dword();
    }
    const WORD count = r.Word();
    t.x = r.Short();
    t.y = r.Short();
    t.cx = r.Short();
    t.cy = r.Short();
    t.menu = r.SzOrOrd();
    t.cls = r.SzOrOrd();
    t.caption = r.Sz();
    if (t.style & kSetFont) {
        t.pointSize = r.Word();
        if (t.extended) {
            t.weight = r.Word();
            t.italic = r.Byte();
            t.charset = r.Byte();
        }
        t.face = r.Sz();
    }
    // Rejects an impossible count before reserving: 100 items need at least 2200 bytes. Being
    // measured against the whole size, this is only a coarse bound; the loop's ok() catches the
    // rest.
    if (!r.ok() || static_cast<size_t>(count) * kLeastItem > size) return std::nullopt;
    t.items.reserve(count);
    for (WORD i = 0; i < count && r.ok(); ++i) {
        DialogItem item;
        // The two layouts order the styles oppositely, and only the extended one has a help id and
        // a 32-bit control id.
        if (t.extended) {
            item.helpId = r.Dword();
            item.exStyle = r.Dword();
            item.style = r.Dword();
        } else {
            item.style = r.Dword();
            item.exStyle = r.Dword();
        }
        item.x = r.Short();
        item.y = r.Short();
        item.cx = r.Short();
        item.cy = r.Short();
        item.id = t.extended ? r.Dword() : r.Word();
        item.cls = r.SzOrOrd();
        item.text = r.SzOrOrd();
        item.data = r.Bytes(r.Word());
        t.items.push_back(std::move(item));
    }
    // The item that ran short was still added, so the whole template is dropped.
    if (!r.ok()) return std::nullopt;
    return t;
}

}  // namespace plat::controls

namespace plat::controls {
namespace {

class Writer {
  public:
    void Word(WORD v) {
        out_.push_back(static_cast<BYTE>(v));
        out_.push_back(static_cast<BYTE>(v >> 8));
    }
    void Dword(DWORD v) {
        Word(static_cast<WORD>(v));
        Word(static_cast<WORD>(v >> 16));
    }
    void Sz(const std::string& s) {
        out_.insert(out_.end(), s.begin(), s.end());
        out_.push_back(0);
    }
    void SzOrOrd(const NameOrOrdinal& n) {
        if (!n.isOrdinal) return Sz(n.text);
        out_.push_back(0xFF);
        Word(n.ordinal);
    }
    void Bytes(const std::vector<BYTE>& b) { out_.insert(out_.end(), b.begin(), b.end()); }
    std::vector<BYTE> Take() { return std::move(out_); }

  private:
    std::vector<BYTE> out_;
};

}  // namespace

// Ignores t.extended: help ids, weight, italic and charset are not written, and the item count,
// ids and data sizes keep only their low 16 bits.
std::vector<BYTE> WriteDialogTemplate(const DialogTemplate& t) {
    Writer w;
    w.Dword(t.style);
    w.Dword(t.exStyle);
    w.Word(static_cast<WORD>(t.items.size()));
    for (short v : {t.x, t.y, t.cx, t.cy}) w.Word(static_cast<WORD>(v));
    w.SzOrOrd(t.menu);
    w.SzOrOrd(t.cls);
    w.Sz(t.caption);
    if (t.style & kSetFont) {
        w.Word(t.pointSize);
        w.Sz(t.face);
    }
    for (const DialogItem& item : t.items) {
        w.Dword(item.style);
        w.Dword(item.exStyle);
        for (short v : {item.x, item.y, item.cx, item.cy}) w.Word(static_cast<WORD>(v));
        w.Word(static_cast<WORD>(item.id));
        w.SzOrOrd(item.cls);
        w.SzOrOrd(item.text);
        w.Word(static_cast<WORD>(item.data.size()));
        w.Bytes(item.data);
    }
    return w.Take();
}

}  // namespace plat::controls
