// DIALOG and DIALOGEX: dialog templates with cp1252 strings (layouts in
// win/resources_formats.h).
#include "parser.h"

namespace qxrc {
namespace {

constexpr uint32_t kWsPopup = 0x80000000, kWsChild = 0x40000000, kWsVisible = 0x10000000;
constexpr uint32_t kWsCaption = 0x00C00000, kWsBorder = 0x00800000, kWsSysMenu = 0x00080000;
constexpr uint32_t kWsGroup = 0x00020000, kWsTabStop = 0x00010000;
// Announces the font fields after the caption; Serialize() keeps this bit in step with hasFont_.
constexpr uint32_t kDsSetFont = 0x0040;

constexpr uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kScrollBar = 0x84,
                   kComboBox = 0x85;

// A string, or an ordinal written as 0xFF and a WORD; none is an empty string.
struct SzOrOrd {
    std::string text;
    uint16_t ordinal = 0;
    // Selects the field that Write() uses; the other one is ignored.
    bool isOrdinal = false;
};

// The leading 0xFF is all that sets an ordinal apart from a text, so a text may not begin with
// that byte. Ordinal 0x80 becomes FF 80 00.
void Write(ByteWriter& w, const SzOrOrd& s) {
    if (s.isOrdinal) {
        w.Byte(0xFF);
        w.Word(s.ordinal);
    } else {
        w.Sz(s.text);
    }
}

SzOrOrd Ordinal(uint16_t n) {
    return SzOrOrd{"", n, true};
}

struct ClassName {
    const char* name;
    uint16_t ordinal;
};
// Class() compares these without regard to case, so a quoted "Button" and a bare BUTTON both give
// ordinal 0x80.
constexpr ClassName kClasses[] = {{"BUTTON", kButton},       {"EDIT", kEdit},
                                  {"STATIC", kStatic},       {"LISTBOX", kListBox},
                                  {"SCROLLBAR", kScrollBar}, {"COMBOBOX", kComboBox}};

// Control statements other than CONTROL: class and default style.
struct Statement {
    const char* word;
    uint16_t cls;
    uint32_t style;
    // What precedes the id: a required string, nothing, or a string, name or ordinal. IconText
    // also makes the size optional.
    enum { WithText, NoText, IconText } text;
};
// ParseControl() adds the child and visible bits to these styles, so the rows leave them out.
constexpr Statement kStatements[] = {
    {"LTEXT", kStatic, 0x0000 | kWsGroup, Statement::WithText},
    {"RTEXT", kStatic, 0x0002 | kWsGroup, Statement::WithText},
    {"CTEXT", kStatic, 0x0001 | kWsGroup, Statement::WithText},
    {"PUSHBUTTON", kButton, 0x0000 | kWsTabStop, Statement::WithText},
    {"DEFPUSHBUTTON", kButton, 0x0001 | kWsTabStop, Statement::WithText},
    {"CHECKBOX", kButton, 0x0002 | kWsTabStop, Statement::WithText},
    {"AUTOCHECKBOX", kButton, 0x0003 | kWsTabStop, Statement::WithText},
    {"RADIOBUTTON", kButton, 0x0004, Statement::WithText},
    {"AUTORADIOBUTTON", kButton, 0x0009, Statement::WithText},
    {"GROUPBOX", kButton, 0x0007, Statement::WithText},
    {"EDITTEXT", kEdit, 0x0000 | kWsBorder | kWsTabStop, Statement::NoText},
    {"LISTBOX", kListBox, 0x0001 | kWsBorder, Statement::NoText},
    {"COMBOBOX", kComboBox, 0x0001 | kWsTabStop, Statement::NoText},
    {"SCROLLBAR", kScrollBar, 0x0000, Statement::NoText},
    {"ICON", kStatic, 0x0003, Statement::IconText},
};

// One parsed control, held until Serialize() because the control count is written ahead of the
// first control.
struct Control {
    uint32_t style = 0, exStyle = 0, helpId = 0, id = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    SzOrOrd cls, text;
};

// Reads the rectangle, the statements and the control block, in that order, into the fields below
// and only then writes the template. The output cannot be produced while reading, because the
// style at its front depends on whether CAPTION and FONT turn up later. An object is good for one
// Run().
class DialogParser {
  public:
    DialogParser(Parser& p, bool extended) : p_(p), ex_(extended) {}

    std::vector<uint8_t> Run() {
        x_ = Short("x");
        Comma();
        y_ = Short("y");
        Comma();
        cx_ = Short("width");
        Comma();
        cy_ = Short("height");
        // In a plain DIALOG a comma after the height is left for Statements(), which rejects it.
        if (ex_ && p_.Accept(",")) helpId_ = ToDword(p_.Number(), "help id");
        // This also consumes the '{' or BEGIN, so the loop below starts at the first control or at
        // the end of the block.
        Statements();
        while (!p_.CloseBlock()) controls_.push_back(ParseControl());
        // The count is stored in a word, which limits a dialog to 65535 controls.
        if (controls_.size() > 0xFFFF) p_.Fail(p_.Peek(), "too many controls");
        return Serialize();
    }

  private:
    int16_t Short(const std::string& what) { return ToShort(p_.Number(), what); }
    void Comma() { p_.Expect(","); }

    // A text field that may also be an ordinal (CONTROL and ICON texts).
    SzOrOrd TextOrOrdinal(const std::string& what, bool allowName) {
        const Token& t = p_.Peek();
        if (t.kind == TokenKind::String) return Checked(p_.ZText(what), t);
        // A bare name is kept as text, so an icon can be named without quotes.
        if (allowName && t.kind == TokenKind::Identifier) return SzOrOrd{p_.Take().text};
        return Ordinal(ToWord(p_.Number(), what));
    }

    // Guards the rule Write() depends on: a text whose first byte is 0xFF, for example from the
    // escape \xFF, would read back as an ordinal.
    SzOrOrd Checked(std::string text, const Token& at) {
        if (!text.empty() && static_cast<uint8_t>(text[0]) == 0xFF)
            p_.Fail(at, "a text may not start with byte 0xFF (it marks an ordinal)");
        return SzOrOrd{std::move(text)};
    }

    // Accepts the statements in any order up to the start of the control block; a repeated STYLE
    // or CAPTION replaces the earlier one.
    void Statements() {
        for (;;) {
            const Token& t = p_.Peek();
            if (t.IsPunct("{") || t.IsWord("BEGIN")) {
                p_.Take();
                return;
            }
            Token word = p_.Take();
            if (word.IsWord("STYLE")) {
                style_ = Style(0);
                // Tells an explicit STYLE 0 from a missing STYLE, for which Serialize() supplies a
                // default.
                styleSet_ = true;
            } else if (word.IsWord("EXSTYLE")) {
                exStyle_ = Style(0);
            } else if (word.IsWord("CAPTION")) {
                Token at = p_.Peek();
                caption_ = Checked(p_.ZText("the caption"), at).text;
                hasCaption_ = true;
            } else if (word.IsWord("FONT")) {
                hasFont_ = true;
                pointSize_ = ToWord(p_.Number(), "point size");
                Comma();
                face_ = p_.ZText("the font name");
                // The three options are nested: each can be given only after the one before it,
                // and they default to 0.
                if (ex_ && p_.Accept(",")) {
                    weight_ = ToWord(p_.Number(), "font weight");
                    if (p_.Accept(",")) {
                        italic_ = ToByte(p_.Number(), "italic flag");
                        if (p_.Accept(",")) charset_ = ToByte(p_.Number(), "character set");
                    }
                }
            } else if (word.IsWord("MENU")) {
                ResId m = p_.Id("menu name");
                menu_ = m.IsName() ? SzOrOrd{m.name} : Ordinal(m.id);
            } else if (word.IsWord("CLASS")) {
                // Unlike the class of a CONTROL, a bare word is not taken as a name here, and a
                // string such as "BUTTON" stays text instead of becoming an ordinal.
                class_ = TextOrOrdinal("window class", false);
            } else if (word.IsWord("LANGUAGE")) {
                // The operands are evaluated only to get past them; their values do not reach the
                // output. The same holds for CHARACTERISTICS and VERSION.
                p_.Number();
                Comma();
                p_.Number();
            } else if (word.IsWord("CHARACTERISTICS") || word.IsWord("VERSION")) {
                p_.Number();
            } else {
                p_.Fail(word, "expected a dialog statement or '{', found " + word.Describe());
            }
        }
    }

    // CONTROL spells out text, id, class and style before the rectangle. The other statements take
    // class and default style from kStatements and allow a style after the rectangle. Both kinds
    // start from the child and visible bits, which a NOT term can clear.
    Control ParseControl() {
        Token word = p_.Take();
        Control c;
        uint32_t base = kWsChild | kWsVisible;
        if (word.IsWord("CONTROL")) {
            c.text = TextOrOrdinal("the control's text", true);
            Comma();
            c.id = Id();
            Comma();
            c.cls = Class();
            Comma();
            // NOT 0x10000000 turns the base 0x50000000 into 0x40000000, a control that starts
            // hidden.
            c.style = Style(base);
            Comma();
            Rect(c, true);
            Tail(c);
            return c;
        }
        const Statement* s = nullptr;
        for (const Statement& st : kStatements)
            if (word.IsWord(st.word)) s = &st;
        if (!s) p_.Fail(word, "expected a control statement or '}', found " + word.Describe());
        c.cls = Ordinal(s->cls);
        if (s->text == Statement::WithText) {
            Token at = p_.Peek();
            c.text = Checked(p_.ZText("the control's text"), at);
            Comma();
        } else if (s->text == Statement::IconText) {
            c.text = TextOrOrdinal("the icon", true);
            Comma();
        }
        c.id = Id();
        Comma();
        // Only ICON may leave out width and height, which then stay 0.
        Rect(c, s->text != Statement::IconText);
        c.style = base | s->style;
        if (p_.Accept(",")) {
            // The default is the base, so written terms add to it or clear parts of it. EDITTEXT
            // starts at 0x50810000, and NOT 0x00800000 leaves 0x50010000, without the border.
            c.style = Style(c.style);
            Tail(c);
        }
        return c;
    }

    // The extended layout stores the id as a dword and the plain one as a word, so the range check
    // differs. An id of -1 becomes 0xFFFFFFFF or 0xFFFF.
    uint32_t Id() {
        Value v = p_.Number();
        return ex_ ? ToDword(v, "control id") : ToWord(v, "control id");
    }

    // A predefined class, quoted or bare, becomes its ordinal; another name is stored as text.
    SzOrOrd Class() {
        const Token& t = p_.Peek();
        if (t.kind == TokenKind::String || t.kind == TokenKind::Identifier) {
            Token n = p_.Take();
            for (const ClassName& k : kClasses)
                if (EqualNoCase(n.text, k.name)) return Ordinal(k.ordinal);
            if (n.text.empty()) p_.Fail(n, "empty class name");
            return Checked(n.text, n);
        }
        return Ordinal(ToWord(p_.Number(), "class ordinal"));
    }

    // A style expression; NOT terms clear bits of `base` (a default style).
    uint32_t Style(uint32_t base) {
        // The location is taken before ParseStyle() moves on, so a style out of range is reported
        // where it begins.
        Value v{0, false, p_.Peek().at};
        v.number = ParseStyle(p_, base);
        return ToDword(v, "style");
    }

    // x, y, cx, cy; the size may be left out where optional (ICON).
    void Rect(Control& c, bool sizeRequired) {
        c.x = Short("x");
        Comma();
        c.y = Short("y");
        if (!sizeRequired) {
            // A comma after y always starts a size, so an ICON that gives a style must give its
            // width and height first.
            if (p_.Accept(",")) {
                c.cx = Short("width");
                Comma();
                c.cy = Short("height");
            }
            return;
        }
        Comma();
        c.cx = Short("width");
        Comma();
        c.cy = Short("height");
    }

    // [, exstyle [, helpid]]
    void Tail(Control& c) {
        // Both forms have an extended style, but the plain layout has no field for a help id.
        if (!p_.Accept(",")) return;
        c.exStyle = Style(0);
        if (!p_.Accept(",")) return;
        if (!ex_) p_.Fail(p_.Peek(), "a help id needs DIALOGEX");
        c.helpId = ToDword(p_.Number(), "help id");
    }

    std::vector<uint8_t> Serialize() {
        // The default is 0x80880000; a CAPTION statement makes it 0x80C80000.
        uint32_t style = styleSet_ ? style_ : (kWsPopup | kWsBorder | kWsSysMenu);
        if (hasCaption_) style |= kWsCaption;
        if (hasFont_) style |= kDsSetFont;
        // Font fields are written only after a FONT statement. With the bit set and no fields, a
        // reader would take the bytes of the first control for font data.
        if ((style & kDsSetFont) && !hasFont_)
            p_.Fail(p_.Peek(), "DS_SETFONT is set but the dialog has no FONT statement");
        ByteWriter w;
        if (ex_) {
            // Version 1 and signature 0xFFFF mark an extended template. Its extended style comes
            // before the style, the reverse of the plain layout; the controls differ in the same
            // way.
            w.Word(1);
            w.Word(0xFFFF);
            w.Dword(helpId_);
            w.Dword(exStyle_);
            w.Dword(style);
        } else {
            w.Dword(style);
            w.Dword(exStyle_);
        }
        w.Word(static_cast<uint16_t>(controls_.size()));
        // The cast keeps the bit pattern, so -1 is stored as FF FF.
        for (int16_t v : {x_, y_, cx_, cy_}) w.Word(static_cast<uint16_t>(v));
        Write(w, menu_);
        Write(w, class_);
        w.Sz(caption_);
        if (hasFont_) {
            w.Word(pointSize_);
            if (ex_) {
                w.Word(weight_);
                w.Byte(italic_);
                w.Byte(charset_);
            }
            w.Sz(face_);
        }
        for (const Control& c : controls_) {
            if (ex_) {
                w.Dword(c.helpId);
                w.Dword(c.exStyle);
                w.Dword(c.style);
            } else {
                w.Dword(c.style);
                w.Dword(c.exStyle);
            }
            for (int16_t v : {c.x, c.y, c.cx, c.cy}) w.Word(static_cast<uint16_t>(v));
            if (ex_) {
                w.Dword(c.id);
            } else {
                // Id() has already held the value to a word, so the cast drops nothing.
                w.Word(static_cast<uint16_t>(c.id));
            }
            Write(w, c.cls);
            Write(w, c.text);
            w.Word(0);  // no creation data
        }
        return w.Take();
    }

    Parser& p_;
    bool ex_;
    int16_t x_ = 0, y_ = 0, cx_ = 0, cy_ = 0;
    uint32_t helpId_ = 0, style_ = 0, exStyle_ = 0;
    // These record that a statement was seen, not what it held: CAPTION "" still adds the caption
    // bits.
    bool styleSet_ = false, hasCaption_ = false, hasFont_ = false;
    std::string caption_, face_;
    uint16_t pointSize_ = 0, weight_ = 0;
    uint8_t italic_ = 0, charset_ = 0;
    SzOrOrd menu_, class_;
    std::vector<Control> controls_;
};

}  // namespace

// The new DialogParser reads from this parser's tokens and starts with empty fields, so nothing
// carries over from an earlier dialog.
std::vector<uint8_t> Parser::Dialog(bool extended) {
    return DialogParser(*this, extended).Run();
}

}  // namespace qxrc
