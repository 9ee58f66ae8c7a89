// The editor and the clipboard: copying and cutting the selection with its
// style runs ("TEXT", "styl", "xSTY"), pasting with them (and the "QXST"
// override), and copying a range into the caller's handles.
//
// The clipboard's bytes are another program's: its "styl" goes through the
// scrap check on insertion (damaged: the text goes in unstyled, 6), a
// "QXST" outside 0..15 means no override, and text past the editor's
// limit is refused whole.
#include <algorithm>
#include <cstring>

#include "text/editor_edits.h"
#include "text/editor_record.h"
#include "text/editor_start.h"
#include "text/handle_array.h"
#include "text/scrap_holder.h"
#include "text/style_scrap.h"
#include "toolbox/memory.h"
#include "toolbox/scrap.h"

namespace text {
namespace {

constexpr OSType kText = ScrapType("TEXT");
constexpr OSType kStyl = ScrapType("styl");
constexpr OSType kExtendedStyles = ScrapType("xSTY");
constexpr OSType kStyleMode = ScrapType("QXST");
constexpr int16_t kExtendedFlagsMeant = 256;
constexpr int16_t kAllAttributes = 15;  // font, face, size and colour

struct Range {
    int32_t from, to;
};

Range SelectionOf(const Editor& e) {
    return {std::min(e.selStart, e.selEnd), std::max(e.selStart, e.selEnd)};
}

// The runs of [from, to) into the handle, starts relative to from; the
// pending style (else the default) as the one run when the text has none.
// False when the handle cannot be sized or the range holds more runs than
// a scrap's count can say.
bool CopyStyles(const Editor& e, Range r, Handle into) {
    if (e.styles.RunCount() == 0)
        return MakePendingScrap(into, e.hasPending ? e.pending : kDefaultTextStyle);
    StyleScrapHolder holder(into);
    const bool copied = e.styles.CopyToScrap(r.from, r.to, holder);
    (void)holder.Detach();  // the handle stays its owner's
    return copied;
}

// The type's bytes from the clipboard into the handle; false when the type
// is not there or cannot be read.
bool Take(OSType type, Handle into) {
    if (!ML_TestScrap(qte::Scrap(), type)) return false;
    int32_t offset = 0;
    return ML_GetScrap(qte::Scrap(), into, type, &offset) >= 0;
}

// The attributes pasted runs take from the given style: 15 − the
// clipboard's "QXST" value; 0 (none) without it or for a value outside
// 0..15.
int16_t OverrideMode() {
    TemporaryHandle h;
    if (!h.Get() || !Take(kStyleMode, h.Get()) || HandleBytes(h.Get()) < 2) return 0;
    int16_t v = 0;
    std::memcpy(&v, *h.Get(), sizeof v);
    return v >= 0 && v <= kAllAttributes ? int16_t(kAllAttributes - v) : 0;
}

}  // namespace
}  // namespace text

using namespace text;

QXTOOLS_API Boolean QTECopy(QTEHandle editor) {
    if (!editor) return 0;
    const Editor& e = Of(editor);
    const ScrapRecord* scrap = qte::Scrap();
    if (ML_ZeroScrap(scrap) != noErr) return 0;
    const Range r = SelectionOf(e);
    if (r.from == r.to) return 1;
    TemporaryHandle styles;
    const bool styled = styles.Get() && CopyStyles(e, r, styles.Get());
    bool all = ML_PutScrapTEXT(scrap, r.to - r.from, e.text.Bytes() + r.from) == noErr;
    if (!styled) return 0;
    all = all &&
          ML_PutScrap(scrap, int32_t(HandleBytes(styles.Get())), kStyl, *styles.Get()) == noErr;
    all = all && ML_PutScrap(scrap, sizeof kExtendedFlagsMeant, kExtendedStyles,
                             &kExtendedFlagsMeant) == noErr;
    return all ? 1 : 0;
}

QXTOOLS_API Boolean QTECut(QTEHandle editor) {
    if (!editor || !QTECopy(editor)) return 0;
    Editor& e = Of(editor);
    const Range r = SelectionOf(e);
    if (r.from == r.to) return 1;
    return ReplaceRange(e, r.from, r.to, nullptr, 0, nullptr) ? 1 : 0;
}

QXTOOLS_API Boolean QTEStylPaste(const TextStyle* style, Boolean useStyles, QTEHandle editor) {
    if (!editor) return 0;
    Editor& e = Of(editor);
    const int16_t mode = useStyles && style ? OverrideMode() : 0;
    // Nothing to paste leaves the selection as it is.
    TemporaryHandle text;
    if (!text.Get() || !Take(kText, text.Get())) return 0;
    const int64_t length = HandleBytes(text.Get());
    TemporaryHandle styles;
    Handle scrap = nullptr;
    if (useStyles && styles.Get() && Take(kStyl, styles.Get())) {
        scrap = styles.Get();
        if (!ML_TestScrap(qte::Scrap(), kExtendedStyles)) ClearExtendedFlags(scrap);
        if (mode) {
            // The face word is replaced whole: plain first, then the given
            // face (a face is otherwise added to a run's).
            if (mode & kModeFace) ApplyToStyleScrap(scrap, RunStyle{}, kModeFace, false);
            ApplyToStyleScrap(scrap, ToRunStyle(*style), mode, true);
        }
    }
    // Text past the limit is refused whole there (5), nothing deleted.
    const Range r = SelectionOf(e);
    return ReplaceRange(e, r.from, r.to, reinterpret_cast<const uint8_t*>(*text.Get()),
                        int32_t(length), scrap)
               ? 1
               : 0;
}

QXTOOLS_API Boolean QTECopyData(QTEHandle editor, int32_t start, int32_t end, Handle text,
                                Handle styles, Handle paragraphs) {
    if (!editor) return 0;
    const Editor& e = Of(editor);
    const int32_t n = e.text.Length();
    const int32_t from = std::clamp(start, 0, n);
    const Range r{from, std::clamp(end, from, n)};
    if (text) {
        if (!SetHandleBytes(text, r.to - r.from)) return 0;
        if (r.to > r.from) std::memcpy(*text, e.text.Bytes() + r.from, size_t(r.to - r.from));
    }
    if (styles && !CopyStyles(e, r, styles)) return 0;
    if (paragraphs) {
        ParaScrapHolder holder(paragraphs);
        const bool copied = e.paras.CopyToScrap(r.from, r.to, holder);
        (void)holder.Detach();
        if (!copied) return 0;
    }
    return 1;
}
