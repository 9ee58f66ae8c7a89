// The Open File dialog over the toolbox's standard file dialog, the chooser
// of a file to import, the format codes of the file-type list and File >
// Open.
#include "app/files/open_dialogs.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/files/document_services.h"
#include "app/files/documents.h"
#include "app/files/file_errors.h"
#include "app/files/net_module.h"
#include "app/files/network_client.h"
#include "app/files/open_files.h"
#include "app/files/server_admin.h"
#include "app/files/sharing.h"
#include "app/support/call_log.h"
#include "app/support/error_state.h"
#include "app/support/errors.h"
#include "app/support/help_contexts.h"
#include "app/support/script_services.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "engine/file_layer.h"
#include "toolbox/std_file.h"
#include "win/combo_boxes.h"
#include "win/commdlg.h"
#include "win/dialogs.h"
#include "win/messages.h"
#include "win/user.h"

namespace {

// The first character lands in the top byte, so "QXPR" becomes 0x51585052. The cast to uint8_t
// comes before the shift, or a character above 0x7F would be sign-extended over its neighbours.
// The array of five admits only four-character literals.
constexpr OSType Four(const char (&c)[5]) {
    return OSType(uint8_t(c[0])) << 24 | OSType(uint8_t(c[1])) << 16 | OSType(uint8_t(c[2])) << 8 |
           OSType(uint8_t(c[3]));
}

constexpr OSType kDatabaseCode = Four("QXPR");
constexpr OSType kAllAvailable = Four("ALL ");
// The built-in entries of the import file-type list, by index.
constexpr OSType kBuiltInTypes[] = {kAllAvailable, kDatabaseCode, Four("TABS"),
                                    Four("COMS"),  Four("SYLK"),  Four("DIF "),
                                    Four("WKS "),  Four("BASC"),  Four("MRGE")};
// Nine entries, so the first translator block has index 9 in the file-type list.
constexpr int32_t kBuiltInCount = int32_t(std::size(kBuiltInTypes));
// Must stay the position of kDatabaseCode in kBuiltInTypes: SettleFormat takes every higher index
// for a foreign format and 0 for "decide by the file".
constexpr int32_t kDatabaseFilter = 1;

constexpr int kOpenFilterList = 4, kImportFilterList = 31;
constexpr int16_t kSharingUnavailable = 4000;
constexpr int16_t kMissingImportFile = -43;
constexpr int16_t kScriptCancelled = 1;
constexpr int16_t kOpenStep = 33;
constexpr uint32_t kStepNamesFile = 0x08;
// One length byte and room for six characters of an extension.
constexpr size_t kTranslatorEntry = 7;

// The state of one run of the dialog, which its hook and the Hosts dialog
// read and fill; cleared at the end of the run.
struct OpenRun {
    uint8_t options = 0;
    int32_t filterIndex = 0;  // 0-based entry of the file-type list
    OpenChoice choice = OpenChoice::kFile;
    // Points at a local of RunStandardDialog, so it is valid only while that dialog is up.
    FileSpec* working = nullptr;
    // The Hosts button closes the file dialog with IDCANCEL; this flag tells that end from a real
    // cancel.
    bool hostChosen = false;
};
OpenRun g_run;
// The import layer made a document of the last choice: it is open
// already, and File > Open must not open the foreign file once more.
bool g_imported = false;

// The code is the block's first four bytes, high byte first; a shorter block gives 0.
OSType TranslatorCode(const std::vector<uint8_t>& block) {
    if (block.size() < 4) return 0;
    return OSType(block[0]) << 24 | OSType(block[1]) << 16 | OSType(block[2]) << 8 | block[3];
}

// The window of the standard controls: the hook is given the Explorer
// look's child dialog.
HWND FileDialogOf(HWND dialog) {
    return (GetWindowLongA(dialog, GWL_STYLE) & WS_CHILD) ? GetParent(dialog) : dialog;
}

// The Hosts button: the network client started when none runs (4000 with
// its reason when that fails), then the Hosts dialog on the working location.
void HostsButton(HWND dialog) {
    if (!sharing::NetworkLoaded()) {
        // On success StartNetworkClient uses this buffer for the user name; its text is read here
        // only on failure.
        std::array<uint8_t, 256> reason{};
        if (!StartNetworkClient(reason.data())) {
            ParamText(reason.data(), net::ProtocolDisplayName(), nullptr, nullptr);
            ReportError(kSharingUnavailable);
            return;
        }
    }
    // The answer goes to a local first, so that a Hosts dialog left without a choice keeps g_run
    // as it was and the file dialog open.
    OpenChoice choice = OpenChoice::kFile;
    if (HostsDialog(g_run.working, g_run.options, &choice)) {
        g_run.choice = choice;
        g_run.hostChosen = true;
        EndDialog(FileDialogOf(dialog), IDCANCEL);
    }
}

void TypeChosen(HWND dialog) {
    // CB_GETCURSEL answers -1 when nothing is selected; the last known index then stays.
    const LRESULT type =
        SendDlgItemMessageA(FileDialogOf(dialog), kFileTypeComboId, CB_GETCURSEL, 0, 0);
    if (type >= 0) g_run.filterIndex = int32_t(type);
}

UINT_PTR CALLBACK OpenDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    TrackModelessDialog(FileDialogOf(dialog), message, wParam);
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == kHostsButtonId) {
        HostsButton(dialog);
        // A nonzero answer keeps the standard dialog from handling the button itself.
        return 1;
    }
    // A change of type arrives as WM_COMMAND in the old look and as CDN_TYPECHANGE in the Explorer
    // look. Both read the same combo box, and the hook still returns 0 so that the dialog
    // refilters its own list.
    if (message == WM_COMMAND && LOWORD(wParam) == kFileTypeComboId &&
        HIWORD(wParam) == CBN_SELCHANGE)
        TypeChosen(dialog);
    if (message == WM_NOTIFY && lParam &&
        reinterpret_cast<const NMHDR*>(lParam)->code == UINT(CDN_TYPECHANGE))
        TypeChosen(dialog);
    return 0;
}

// Step 6 of a chosen file: the format, and a foreign file handed to the
// import layer (unless kOpenDialogNoImport). False: the choice counts for
// nothing (the import gave no document).
bool SettleFormat(FileSpec* chosen, OSType* format) {
    // Without the import list, or with the database entry picked, the content is not looked at: a
    // wrong file shows only when it is opened.
    if (!(g_run.options & kOpenDialogImport) || g_run.filterIndex == kDatabaseFilter) {
        *format = kDatabaseCode;
        return true;
    }
    // Index 2 ("TABS") is foreign by the user's word alone. Index 0 is settled by the file's
    // content, and a file that does not exist leaves the format as the caller gave it.
    bool foreign = g_run.filterIndex > kDatabaseFilter;
    if (g_run.filterIndex == 0 && OSExists(chosen)) {
        foreign = DocumentLayer().DetectFileFormat(chosen) != kDatabaseCode;
        if (!foreign) *format = kDatabaseCode;
    }
    if (!foreign) return true;
    *format = FilterIndexToType(g_run.filterIndex);
    // The caller gets the code of the list entry, which for a foreign file picked under index 0 is
    // "ALL ", not a detected format.
    if (g_run.options & kOpenDialogNoImport) return true;
    if (!DocumentLayer().ImportForeignFile(chosen)) return false;
    g_imported = true;
    *format = kDatabaseCode;
    return true;
}

// Steps 3 to 8: the standard dialog on a working copy of the location.
bool RunStandardDialog(FileSpec* spec, OSType* format) {
    // The caller's location changes only when something is chosen.
    FileSpec working = *spec;
    SetFileSpecKind(&working, kFileSpecNone);
    std::memset(working.bytes + file_spec::kZone, 0, file_spec::kZoneMax + 1);
    std::memset(working.bytes + file_spec::kHostName, 0, file_spec::kHostNameMax + 1);
    // A zero in this byte means "no host address" to GetHostConnection, so a host from an earlier
    // choice cannot linger.
    working.bytes[file_spec::kAddress + 1] = 0;
    g_run.working = &working;
    const int32_t templateId = (g_run.options & kOpenDialogNewOrExisting)
                                   ? int32_t(kStdFileOpenNewTemplate)
                                   : int32_t(kStdFileOpenTemplate);
    const bool import = g_run.options & kOpenDialogImport;
    PushHelpContext(int16_t(templateId));
    StdFileReply reply{};
    // The list position is passed counting from 1: "TABS", index 2, goes in as 3.
    ML_StdFile(0, ResourceInstance, FrameWindow, nullptr, nullptr, nullptr,
               import ? g_run.filterIndex + 1 : 1,
               MAKEINTRESOURCE(import ? kImportFilterList : kOpenFilterList), OpenDialogHook,
               &reply, templateId);
    PopHelpContext();
    bool chosen = false;
    if (reply.good) {
        working = reply.spec;
        // A name that does not exist means a new file only under the template that offers one;
        // under the other it goes on as an ordinary choice.
        if (templateId == kStdFileOpenNewTemplate && !OSExists(&working) && !g_run.hostChosen)
            g_run.choice = OpenChoice::kNewFile;
        chosen = SettleFormat(&working, format);
    } else if (g_run.hostChosen && g_run.choice == OpenChoice::kHostFile) {
        *format = kDatabaseCode;
        chosen = true;
    } else if (g_run.hostChosen && g_run.choice == OpenChoice::kServer) {
        // Counted as chosen so that the server's address and name are copied to spec, where
        // ChooseFileToOpen reads them before turning the answer into false.
        chosen = true;
    }
    if (!chosen && Scripts().ScriptRunning() && Scripts().StepCode() == kOpenStep)
        Scripts().SetLastError(kScriptCancelled);
    if (chosen) {
        *spec = working;
        // Must follow the copy, since the name is taken from the location just chosen.
        RemoveNamedFileEntryEverywhere(FileSpecName(spec));
    }
    g_run.working = nullptr;
    return chosen;
}

}  // namespace

OSType DocumentServices::DetectFileFormat(FileSpec* spec) {
    // The version text is thrown away; whatever the check does not answer with 0 is reported as
    // format 0, unknown.
    std::array<uint8_t, 256> version{};
    return CheckFileVersion(spec, version.data()) == 0 ? kDatabaseCode : 0;
}

std::vector<std::vector<uint8_t>>& ImportTranslatorBlocks() {
    // A block holds a four-byte code followed by extension entries. Its position fixes its index
    // in the file-type list, so reordering the blocks changes what a stored index means.
    static std::vector<std::vector<uint8_t>> blocks;
    return blocks;
}

// Built-in codes win over a translator with the same code. The second block's code gives 9 + 1 =
// 10; an unknown code gives 0, all available files.
int32_t TypeToFilterIndex(OSType format) {
    for (int32_t i = 0; i < kBuiltInCount; ++i)
        if (kBuiltInTypes[i] == format) return i;
    const auto& blocks = ImportTranslatorBlocks();
    for (size_t i = 0; i < blocks.size(); ++i)
        if (TranslatorCode(blocks[i]) == format) return kBuiltInCount + int32_t(i);
    return 0;
}

OSType FilterIndexToType(int32_t index) {
    if (index >= 0 && index < kBuiltInCount) return kBuiltInTypes[index];
    const auto& blocks = ImportTranslatorBlocks();
    // Widened first, so that subtracting from a very low index cannot overflow. Index 10 gives 1,
    // the second block; an index outside both lists falls back to all available files.
    const int64_t at = int64_t(index) - kBuiltInCount;
    if (at >= 0 && at < int64_t(blocks.size())) return TranslatorCode(blocks[size_t(at)]);
    return kAllAvailable;
}

// Both texts start with a length byte. The lengths are compared first, which keeps memcmp inside
// b; an empty a is a prefix of everything, and case counts.
bool IsPrefixText(const uint8_t* a, const uint8_t* b) {
    return a[0] <= b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

bool FindTranslatorByExtension(const uint8_t* extension, OSType* format) {
    for (const std::vector<uint8_t>& block : ImportTranslatorBlocks()) {
        if (block.size() < 4) continue;
        // A block of 18 bytes has (18 - 4) / 7 = 2 entries; a remainder too short for an entry is
        // ignored.
        const size_t entries = (block.size() - 4) / kTranslatorEntry;
        for (size_t i = 0; i < entries; ++i) {
            const uint8_t* entry = block.data() + 4 + i * kTranslatorEntry;
            // The length is checked against six before comparing, so a bad entry is skipped
            // instead of being read past its end. The first block with a match decides, and
            // without one format stays untouched.
            if (entry[0] <= kTranslatorEntry - 1 && entry[0] == extension[0] &&
                std::memcmp(entry + 1, extension + 1, entry[0]) == 0) {
                *format = TranslatorCode(block);
                return true;
            }
        }
    }
    return false;
}

bool ChooseFileToOpen(FileSpec* spec, OSType* format, bool* isNew, uint8_t options) {
    LogCall("ChooseFileToOpen");
    *isNew = false;
    // Nothing of an earlier run may survive, above all hostChosen, which would turn a cancel into
    // a choice.
    g_run = OpenRun{};
    g_imported = false;
    g_run.options = options;
    if (options & kOpenDialogImport)
        g_run.filterIndex = TypeToFilterIndex(*format);
    else
        *format = kDatabaseCode;
    bool chosen = false;
    // The Hosts dialog comes first only when the network is already running; otherwise the
    // standard dialog appears, whose Hosts button can start it.
    if ((options & kOpenDialogHostsFirst) && sharing::NetworkLoaded()) {
        *format = kDatabaseCode;
        chosen = HostsDialog(spec, options, &g_run.choice);
    } else {
        chosen = RunStandardDialog(spec, format);
        *isNew = chosen && g_run.choice == OpenChoice::kNewFile;
    }
    if (chosen && g_run.choice == OpenChoice::kServer) {
        OpenServerAdministration(spec->bytes + file_spec::kAddress,
                                 spec->bytes + file_spec::kHostName);
        // A server is administered, not opened, so callers see the same answer as for a cancel.
        chosen = false;
    }
    // g_imported is kept outside OpenRun because OpenFileCommand reads it after this reset.
    g_run = OpenRun{};
    return chosen;
}

bool ChooseFileToOpen(OSType fileType, FileSpec* chosen) {
    bool isNew = false;
    OSType format = fileType;
    return ChooseFileToOpen(chosen, &format, &isNew, kOpenDialogPlain);
}

bool ChooseFileToImport(FileSpec* spec, OSType* format, uint8_t options) {
    ScriptServices& script = Scripts();
    bool chosen = false;
    if (script.StepOptions() & kStepNamesFile) {
        FileSpec named{};
        OSType namedFormat = *format;
        if (script.StepFile(&named, &namedFormat)) {
            *spec = named;
            *format = namedFormat;
            // A file on a host is accepted without looking for it; only other locations must
            // exist.
            chosen = FileSpecKind(spec) == kFileSpecHost || OSExists(spec);
        }
        if (!chosen) {
            SetExchangeFile(spec);
            ReportFileError(kMissingImportFile);
            // The step no longer counts as naming a file, and the dialog below takes over.
            script.ClearStepOptions(kStepNamesFile);
        }
    }
    if (chosen) return true;
    // A script that captures errors gets no dialog after error 100 or 803: the error stays set for
    // it to read.
    if (script.ScriptRunning() && ErrorCaptureOn() &&
        (script.LastError() == 100 || script.LastError() == 803))
        return false;
    bool isNew = false;
    chosen = ChooseFileToOpen(spec, format, &isNew, options);
    // RunStandardDialog sets the cancel error for the Open step only, so the result of an import
    // is recorded here, success included.
    if (script.ScriptRunning()) script.SetLastError(chosen ? 0 : kScriptCancelled);
    return chosen;
}

bool OpenFileCommand(uint8_t openMode) {
    FileSpec spec{};
    OSType format = kDatabaseCode;
    bool isNew = false;
    uint8_t options =
        kOpenDialogServers | kOpenDialogImport | kOpenDialogHideHidden | kOpenDialogPlain;
    if (openMode == kOpenAtHostsList) options |= kOpenDialogHostsFirst;
    // A server choice also ends here, as false.
    if (!ChooseFileToOpen(&spec, &format, &isNew, options) || format != kDatabaseCode) return false;
    if (g_imported) return true;
    // kOpenAtHostsList only says which dialog comes first; the file itself opens in the ordinary
    // shown mode.
    const uint8_t mode = openMode == kOpenAtHostsList ? uint8_t(kOpenShown) : openMode;
    return OpenFileFromSpec(&spec, &spec, mode, nullptr, nullptr) != nullptr;
}
