// ML_StdFile: the standard-file model over the common Open and Save As
// dialogs, one at a time, and its reply record.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/library_state.h"
#include "toolbox/intl_text.h"
#include "ui/std_file_internal.h"
#include "win/dialogs.h"
#include "win/user.h"

namespace qxtools::stdfile {
namespace {

// Runs one Open or Save As dialog and turns its outcome into a reply record. ML_StdFile builds a
// DialogBlock whose OPENFILENAMEA points into the block's own buffers, and ChooseLook adapts it to
// the Windows version. The block is then published through OpenBlock and, with an owner, a window
// property, so that the hook can find it while the dialog runs. Afterwards the title is converted
// in place, may pass the caller's filter again, and FillReply writes the result; otherwise the
// reply's good field stays 0.
constexpr int kCannotOpenString = 15003;
constexpr int kMaxTitleFromString = 120;

// A length-prefixed text (Macintosh set) as a zero-terminated ANSI one.
std::string Ansi(ConstStr255Param text) {
    if (!text) return {};
    Str255 copy;
    std::memcpy(copy, text, size_t(text[0]) + 1);
    MapText(copy + 1, copy[0], kMapMacToWin, 0);
    return std::string(reinterpret_cast<const char*>(copy + 1), copy[0]);
}

// An id not listed here gets 4009, so the Explorer look has a child template for every request.
int32_t ChildTemplate(int32_t templateId) {
    switch (templateId) {
        case kStdFileOpenTemplate:
        case kStdFileOpenNewTemplate:
            return 4010;
        case kStdFilePictureTemplate:
            return 4011;
        case kStdFileSaveCopyTemplate:
            return 4012;
        default:
            return 4009;
    }
}

// The record's fields for the look of this Windows; the title's text is
// kept in `title`.
void ChooseLook(DialogBlock& b, ConstStr255Param prompt, HINSTANCE instance, int32_t templateId,
                std::string& title) {
    OPENFILENAMEA& o = b.ofn;
    title = Ansi(prompt);
    if (Library().version4OrLater) {
        b.explorer = true;
        const auto pairs = FilterPairs(b.filterText.data(), b.filterText.size());
        // nFilterIndex counts from 1 and the pairs from 0, so index 1 reads pairs[0]; patterns
        // such as "*.txt;*.doc" there give "txt".
        const std::string extension = DefaultExtension(pairs, o.nFilterIndex - 1, false, "");
        // DefaultExtension returns at most kDefExtRoom - 1 characters, which leaves room for the
        // zero copied here.
        std::memcpy(b.defExt, extension.c_str(), extension.size() + 1);
        o.lpstrDefExt = b.defExt;
        if (title.empty()) {
            // Without a prompt the title is the string whose id equals the template id, at most
            // 120 characters. If that is missing too, the null title below leaves the dialog its
            // standard one.
            char text[kMaxTitleFromString + 1] = "";
            LoadStringA(instance, UINT(templateId), text, sizeof text);
            title = text;
        }
        o.lpTemplateName = MAKEINTRESOURCE(ChildTemplate(templateId));
        // This assignment replaces the flags set earlier, dropping OFN_FILEMUSTEXIST so that a new
        // name can be entered. OFN_ENABLEHOOK has to be repeated, or ML_SFHook would not be
        // called.
        if (templateId == kStdFileOpenNewTemplate)
            o.Flags = OFN_CREATEPROMPT | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLEHOOK;
        o.Flags |= OFN_ENABLETEMPLATE | OFN_EXPLORER;
    } else if (templateId) {
        if (templateId == kStdFileOpenNewTemplate && (o.Flags & OFN_FILEMUSTEXIST))
            o.Flags = (o.Flags & ~DWORD{OFN_FILEMUSTEXIST}) | OFN_CREATEPROMPT;
        o.Flags |= OFN_ENABLETEMPLATE;
        o.lpTemplateName = MAKEINTRESOURCE(templateId);
    }
    // The pointer refers to the caller's string, which must stay alive and unchanged until the
    // dialog has closed.
    o.lpstrTitle = title.empty() ? nullptr : title.c_str();
}

// The chosen file once more through the filter function: false (after the
// message) when it rejects it. title is length-prefixed, Macintosh set.
bool PassesFilter(const DialogBlock& b, StringPtr title) {
    FileFilterParams params{title};
    // The filter function returns zero to accept a file and nonzero to reject it.
    if (!b.filter(&params)) return true;
    char text[256] = "";
    LoadStringA(Library().resourceInstance, kCannotOpenString, text, sizeof text);
    MessageBoxA(b.ofn.hwndOwner, text, Ansi(title).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void FillReply(const DialogBlock& b, ConstStr255Param title, StdFileReply* reply) {
    reply->good = 1;
    reply->copy = 0;
    std::memset(reply->spec.bytes, 0, kFileSpecSize);
    SetFileSpecName(&reply->spec, title);
    SetFileSpecKind(&reply->spec, kFileSpecLocal);
    const std::string_view path(b.path, strnlen(b.path, kPathRoom));
    const size_t slash = path.find_last_of('\\');
    // The folder keeps its final backslash: "C:\docs\a.txt" gives "C:\docs\". A path without a
    // backslash gives an empty folder.
    SetFileSpecFolder(&reply->spec, slash == std::string_view::npos ? std::string_view{}
                                                                    : path.substr(0, slash + 1));
}

}  // namespace

DialogBlock*& OpenBlock() {
    static DialogBlock* open = nullptr;
    return open;
}

}  // namespace qxtools::stdfile

using namespace qxtools::stdfile;

QXTOOLS_API void ML_StdFile(int16_t kind, HINSTANCE instance, HWND owner, ConstStr255Param prompt,
                            ConstStr255Param defaultName, FileFilterProc filter,
                            int32_t filterIndex, LPCSTR filterList, StdFileHookProc hook,
                            StdFileReply* reply, int32_t templateId) {
    if (!reply) return;
    reply->good = 0;
    // A call made while a dialog is open, for instance from the caller's hook, returns at once
    // with good at 0.
    if (OpenBlock()) return;
    auto block = std::make_unique<DialogBlock>();
    DialogBlock& b = *block;
    const bool save = kind & kStdFileSave;
    b.filterText = FilterText(instance, filterList);
    b.callerHook = hook;
    b.save = save;
    b.filter = filter;
    OPENFILENAMEA& o = b.ofn;
    o.lStructSize = sizeof o;
    o.hwndOwner = owner;
    o.hInstance = instance;
    o.lpstrFilter = b.filterText.data();
    // Zero or less becomes 1, the first pair, because the common dialogs take index 0 to mean the
    // custom filter.
    o.nFilterIndex = DWORD(filterIndex <= 0 ? 1 : filterIndex);
    o.lpstrFile = b.path;
    o.nMaxFile = kPathRoom;
    if (save) {
        const std::string name = Ansi(defaultName);
        std::memcpy(b.path, name.c_str(), std::min(name.size() + 1, kPathRoom - 1));
    }
    o.lpstrFileTitle = b.title;
    o.nMaxFileTitle = kPathRoom;
    o.Flags = save ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_PATHMUSTEXIST
                   : OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_FILEMUSTEXIST;
    o.lpfnHook = ML_SFHook;
    std::string title;
    ChooseLook(b, prompt, instance, templateId, title);

    // Setting the property comes before publishing the block: if it fails, the function returns
    // without leaving OpenBlock pointing at freed memory.
    if (owner && !SetPropA(owner, kBlockProperty, &b)) return;
    OpenBlock() = &b;
    bool chosen = save ? GetSaveFileNameA(&o) : GetOpenFileNameA(&o);
    if (owner) RemovePropA(owner, kBlockProperty);
    // Both references are dropped before the block is freed on return, and before the filter
    // function is called again below.
    OpenBlock() = nullptr;

    // The title buffer becomes length-prefixed in place, in the Macintosh set.
    const size_t length = std::min<size_t>(strnlen(b.title, kPathRoom - 1), 255);
    // The ranges overlap by all but one byte, hence memmove: "a.txt" becomes the byte 5 followed
    // by "a.txt". Reading at most kPathRoom - 1 characters leaves room for the shift.
    std::memmove(b.title + 1, b.title, length);
    auto* pascal = reinterpret_cast<unsigned char*>(b.title);
    pascal[0] = static_cast<unsigned char>(length);
    MapText(pascal + 1, int32_t(length), kMapWinToMac, 0);
    // A file rejected here counts as not chosen, so the reply reads as if the dialog had been
    // cancelled.
    if (chosen && (kind & kStdFileCheckAfter) && filter) chosen = PassesFilter(b, pascal);
    if (chosen) FillReply(b, pascal, reply);
}
