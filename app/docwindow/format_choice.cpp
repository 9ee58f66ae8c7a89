// The choice between a file's own formats and the system's.
#include "app/docwindow/format_choice.h"

#include "app/docwindow/document_state.h"
#include "app/docwindow/redraw_calls.h"
#include "app/files/documents.h"
#include "app/records/value_accessors.h"

// The document's bits are stored with the window's flags under these numbers.
static_assert(kDocFormatsDiffer == window_state::kFormatsDiffer);
static_assert(kDocUseSystemFormats == window_state::kUseSystemFormats);

void SetUseSystemFormats(DocumentRecord* d, bool toggle, bool use) {
    if (toggle) use = (d->formatFlags & kDocUseSystemFormats) == 0;
    if (use)
        d->formatFlags |= kDocUseSystemFormats;
    else
        d->formatFlags &= ~kDocUseSystemFormats;
    d->formatsQuestionPending = 0;
    d->useOwnFormats = use ? 0 : 1;
    // The window's flags and the formats values are shown in follow.
    if (use)
        d->windowFlags |= kWindowFlagUseSystemFormats;
    else
        d->windowFlags &= ~kWindowFlagUseSystemFormats;
    d->windowFlags &= ~kWindowFlagFormatsCheck;
    d->formatsInUse = use ? &SystemFormat() : &d->format;
    InvalidateContent(d);
}
