// Templates: the TEMPLATE folder's categories and entries, the New
// Database dialog and the copies of templates.
#include "app/files/file_templates.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/files/new_file_services.h"
#include "app/files/new_files.h"
#include "app/files/open_dialogs.h"
#include "app/files/open_files.h"
#include "app/files/save_copy.h"
#include "app/support/app_preferences.h"
#include "app/support/call_log.h"
#include "app/support/colours.h"
#include "app/support/dialog_item_records.h"
#include "app/support/dialog_items.h"
#include "app/support/dialog_manager.h"
#include "app/support/drawing_calls.h"
#include "app/support/errors.h"
#include "app/support/file_dialogs.h"
#include "app/support/list_control.h"
#include "app/support/menu_calls.h"
#include "app/support/progress.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "engine/file_layer.h"
#include "toolbox/intl_text.h"
#include "win/files.h"
#include "win/icons.h"

namespace {

// Lists the template folder's subfolders as categories and their entries as templates, lets the
// user choose one in a dialog, and copies and opens what was chosen. NewDatabaseDialog gathers the
// choices, closes the dialog and then acts on them; for a template it calls CreateFromTemplate,
// which passes a file, or each entry of a folder, to CopyTemplateFile. A category is a number
// counted from 1 in the order TemplateCategories returns, and it is looked up afresh at each use,
// so it holds while the folders stay the same. Entry listing runs on one shared search in
// `g_search`, so a new listing ends the one before.
constexpr int16_t kNewDatabaseDialog = 8300;
constexpr int16_t kCategoryMenu = 19999;
enum : int16_t {
    kOkItem = 1,
    kCancelItem = 2,
    // The three radio items must stay consecutive, because the group is defined and read by its
    // first and last item.
    kTemplateRadio = 3,
    kEmptyRadio = 4,
    kOpenRadio = 5,
    kTemplateList = 6,
    kHideCheck = 7,
    kCategoryPopup = 8,
    kInfoButton = 11,
    kBannerItem = 12,
};
constexpr int16_t kFileWords = 17, kCreateCopyIndex = 5;
constexpr int16_t kVersionWords = 18, kTemplateFolderIndex = 11, kInfoFileIndex = 13,
                  kShortInfoFileIndex = 16;
constexpr int16_t kDatabaseFilters = 4;
constexpr int16_t kExtensionString = 2081;
constexpr int16_t kCopyProgress = 5038;
constexpr int16_t kNoTemplateFolderError = 4004;
constexpr int16_t kCancelled = 1;
constexpr int32_t kBlockBytes = 4096;
constexpr int16_t kBannerBitmap = 311, kBannerMark = 312;
// The directory bit of Windows' file attributes.
constexpr uint32_t kFolderAttribute = 0x10;

// `find` is INVALID_HANDLE_VALUE whenever no listing is running; NextTemplateEntry and CloseSearch
// both test for that.
struct TemplateSearch {
    HANDLE find = INVALID_HANDLE_VALUE;
    std::string testFolder;  // in place of the program folder's (tests)
};
TemplateSearch g_search;

// Works on a copy because MapText converts in place and the caller's text must stay in the Mac
// character set.
std::string Ansi(const uint8_t* text) {
    std::array<uint8_t, 256> copy{};
    std::memcpy(copy.data(), text, 1u + text[0]);
    MapText(copy.data() + 1, copy[0], kMapMacToWin, 0);
    return std::string(reinterpret_cast<const char*>(copy.data() + 1), copy[0]);
}

void MacName(const char* ansi, uint8_t* name) {
    const size_t n = std::min<size_t>(std::strlen(ansi), 255);
    name[0] = uint8_t(n);
    std::memcpy(name + 1, ansi, n);
    MapText(name + 1, int32_t(n), kMapWinToMac, 0);
}

std::string TemplateFolder() {
    FileSpec spec{};
    GetTemplateFolderSpec(&spec);
    return std::string(FileSpecFolder(&spec));
}

// The buffer starts out empty, so a string that cannot be loaded gives an empty extension, and
// HasDatabaseExtension then answers false for every name.
std::string Extension() {
    char text[16] = "";
    LoadStringA(ResourceInstance, UINT(kExtensionString), text, sizeof text);
    return text;
}

void CloseSearch() {
    if (g_search.find != INVALID_HANDLE_VALUE) FindClose(g_search.find);
    // Resetting the handle lets this be called again without closing the same search twice.
    g_search.find = INVALID_HANDLE_VALUE;
}

// The result is always true, so that the entry functions can return it directly as their sign that
// an entry was found; EndOfEntries is the counterpart.
bool EntryOf(const WIN32_FIND_DATAA& data, uint8_t* name, bool* isFolder) {
    MacName(data.cFileName, name);
    *isFolder = (data.dwFileAttributes & kFolderAttribute) != 0;
    return true;
}

// Ends a listing on every path, including a failed start: the search is closed, the outputs are
// cleared, and further NextTemplateEntry calls keep returning false.
bool EndOfEntries(uint8_t* name, bool* isFolder) {
    CloseSearch();
    name[0] = 0;
    *isFolder = false;
    return false;
}

bool Hidden(const uint8_t* name) {
    // The dot test drops the "." and ".." that a "*.*" search returns, along with other names that
    // begin with a dot.
    return name[0] == 0 || name[1] == '.';
}

// ---- The dialog ----------------------------------------------------------------------------

struct DialogRun {
    DialogPtr dialog = nullptr;
    MenuHandle categories = nullptr;
    ListHandle list = nullptr;
    // 0 means nothing has been shown yet. Categories count from 1, so the first fill always goes
    // through.
    int16_t shownCategory = 0;
    bool hasInfo = false;
    FileSpec info{};
};

void FillTemplateList(DialogRun& r, int16_t category) {
    // Choosing the category already shown changes nothing, so the list keeps its selection.
    if (category == r.shownCategory || !r.list) return;
    r.shownCategory = category;
    DeleteListRows(r.list, 0, -1);
    // Rows are collected first because AddTemplateRow sorts each one into place; the list control
    // then receives them in their final order.
    std::vector<std::vector<uint8_t>> rows;
    uint8_t name[256];
    bool folder = false;
    for (bool more = FirstTemplateEntry(category, nullptr, name, &folder); more;
         more = NextTemplateEntry(name, &folder))
        AddTemplateRow(&rows, name);
    AddListRows(r.list, 0, int32_t(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) SetListCell(r.list, int32_t(i), rows[i].data());
    DrawListFocus(r.list);
}

void UpdateEnabling(const DialogRun& r) {
    const bool fromTemplate = GetRadioGroup(kTemplateRadio, kOpenRadio) == kTemplateRadio;
    int32_t row = -1;
    const bool selected = r.list && GetListSelection(r.list, &row) && row >= 0;
    SetItemEnabled(kTemplateList, fromTemplate);
    SetItemEnabled(kCategoryPopup, fromTemplate);
    // A template needs a selected row before OK is enabled; the other two choices do not. This has
    // to run after each dialog hit, as a click can change either the radio or the selection.
    SetItemEnabled(kOkItem, !fromTemplate || selected);
}

// The banner: the status area's fill, bitmap 311 at its top-left, and
// bitmap 312, its white transparent, a third of the way across the room
// beside it. A bitmap that cannot be loaded ends the drawing.
void DrawBanner(DialogPtr dialog, int16_t item) {
    Rect r{};
    GetItemRect(dialog, item, &r);
    RGBColor fill{};
    RGBFromColorRef(kStatusAreaFill, &fill);
    RGBForeColor(&fill);
    PaintRect(&r);
    // Back to black, so that the fill colour does not carry over into later drawing.
    RGBColor black{};
    RGBForeColor(&black);
    HBITMAP first = LoadBitmapA(ResourceInstance, MAKEINTRESOURCE(kBannerBitmap));
    HBITMAP second = first ? LoadBitmapA(ResourceInstance, MAKEINTRESOURCE(kBannerMark)) : nullptr;
    BITMAP a{}, b{};
    if (first && GetObjectA(first, sizeof a, &a)) {
        Rect firstRect{r.left, r.top, int16_t(r.left + a.bmWidth), int16_t(r.top + a.bmHeight)};
        DrawBitmap(first, &firstRect, SRCCOPY);
        if (second && GetObjectA(second, sizeof b, &b)) {
            // With an area 400 wide and bitmaps 100 and 60 wide, 240 remain. A third of that is
            // 80, so the mark starts 180 from the left edge.
            const int16_t left =
                int16_t(r.left + a.bmWidth + (r.right - r.left - a.bmWidth - b.bmWidth) / 3);
            Rect markRect{left, r.top, int16_t(left + b.bmWidth), int16_t(r.top + b.bmHeight)};
            NewFileLayer().DrawBitmapMasked(second, &markRect, kPackedWhite);
        }
    }
    if (first) DeleteObject(first);
    if (second) DeleteObject(second);
}

bool BuildCategoryMenu(DialogRun& r) {
    // Items are added in the order of TemplateCategories, so the popup's value is the category
    // number the other functions expect.
    const std::vector<std::string> names = TemplateCategories();
    if (names.empty()) return false;
    static const uint8_t kTitle[] = {1, 'x'}, kPlaceholder[] = {1, 'x'};
    r.categories = NewMenu(kCategoryMenu, kTitle);
    if (!r.categories) return false;
    for (const std::string& n : names) {
        uint8_t name[256];
        MacName(n.c_str(), name);
        // AppendMenu reads some characters in its text as commands, such as a parenthesis that
        // disables the item. The folder name is therefore set afterwards with SetItem, which takes
        // it literally.
        M_AppendMenu(r.categories, kPlaceholder);
        SetItem(r.categories, CountMItems(r.categories), name);
    }
    return true;
}

void DisposeCategoryMenu(DialogRun& r) {
    // The menu may be null here, since NewDatabaseDialog also calls this after a failed build.
    if (!r.categories) return;
    DeleteMenu(kCategoryMenu);
    M_DisposeMenu(r.categories);
    r.categories = nullptr;
}

bool FindInfoFile(FileSpec* spec) {
    // Tries the usual file name, then the short one. The FileSpec is built anew each time, and
    // after a false result it holds the last name tried, so `hasInfo` must be checked before it is
    // used.
    for (const int16_t index : {kInfoFileIndex, kShortInfoFileIndex}) {
        uint8_t name[256] = {};
        GetIndexedString(name, kVersionWords, index);
        GetTemplateFolderSpec(spec);
        SetFileSpecName(spec, name);
        if (name[0] != 0 && OSExists(spec)) return true;
    }
    return false;
}

void OpenAndReport(FileSpec* spec) {
    DocumentRecord* d = nullptr;
    const int16_t error =
        OpenDocument(&d, nullptr, spec, kOpenShown, nullptr, kOpenIsDatabase, nullptr, nullptr);
    // The parameters are set before the report so that the message can refer to this file.
    SetErrorParams(spec, SlotState().lastEngineError);
    if (error != kOpenNoRecord) ReportError(error);
}

}  // namespace

// ---- Entries ---------------------------------------------------------------------------------

void SetTemplateFolderForTest(const char* folder) {
    // A null folder brings back the one beside the program.
    g_search.testFolder = folder ? folder : "";
}

void GetTemplateFolderSpec(FileSpec* spec) {
    GetProgramFolderSpec(spec);
    if (!g_search.testFolder.empty()) {
        SetFileSpecFolder(spec, g_search.testFolder);
        SetFileSpecKind(spec, kFileSpecLocal);
        spec->bytes[0] = 0;
        return;
    }
    uint8_t folder[256] = {};
    GetIndexedString(folder, kVersionWords, kTemplateFolderIndex);
    std::string path(FileSpecFolder(spec));
    // The folder's name comes from a string resource in the Mac character set, so it is converted
    // before it joins the Windows path.
    path += Ansi(folder) + "\\";
    SetFileSpecFolder(spec, path);
    SetFileSpecKind(spec, kFileSpecLocal);
    spec->bytes[0] = 0;
}

bool FirstTemplateEntry(int16_t category, const uint8_t* subName, uint8_t* name, bool* isFolder) {
    CloseSearch();
    std::string pattern = TemplateFolder();
    // Category -1 lists the template folder itself. Any other number must be a valid category, and
    // `subName` leads one folder deeper, as for a folder template.
    if (category != -1) {
        const std::vector<std::string> names = TemplateCategories();
        if (category < 1 || size_t(category) > names.size()) return EndOfEntries(name, isFolder);
        pattern += names[size_t(category) - 1] + "\\";
    }
    if (subName) pattern += Ansi(subName) + "\\";
    pattern += "*.*";
    WIN32_FIND_DATAA data{};
    g_search.find = FindFirstFileA(pattern.c_str(), &data);
    if (g_search.find == INVALID_HANDLE_VALUE) return EndOfEntries(name, isFolder);
    return EntryOf(data, name, isFolder);
}

bool NextTemplateEntry(uint8_t* name, bool* isFolder) {
    WIN32_FIND_DATAA data{};
    if (g_search.find == INVALID_HANDLE_VALUE || !FindNextFileA(g_search.find, &data))
        return EndOfEntries(name, isFolder);
    return EntryOf(data, name, isFolder);
}

int16_t GetFileKind(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    // 0 means that nothing exists at the path, 1 is a file and 2 a folder.
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
    return (attributes & kFolderAttribute) ? 2 : 1;
}

std::vector<std::string> TemplateCategories() {
    // Its own search: the categories are read while an entry search runs.
    std::vector<std::string> names;
    WIN32_FIND_DATAA data{};
    HANDLE find = FindFirstFileA((TemplateFolder() + "*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if ((data.dwFileAttributes & kFolderAttribute) && data.cFileName[0] != '.')
            names.emplace_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
}

bool HasDatabaseExtension(const uint8_t* name) {
    const std::string extension = Extension();
    const size_t n = extension.size();
    if (n == 0 || name[0] < n) return false;
    for (size_t i = 0; i < n; ++i) {
        // Compares the tail without regard to case. For a name of 9 characters and an extension of
        // 4, the first character compared is name[6], the sixth of the name.
        const char a = char(std::toupper(name[1 + name[0] - n + i]));
        if (a != std::toupper(static_cast<unsigned char>(extension[i]))) return false;
    }
    return true;
}

void AddTemplateRow(std::vector<std::vector<uint8_t>>* rows, const uint8_t* name) {
    if (Hidden(name)) return;
    std::vector<uint8_t> row(name, name + 1 + name[0]);
    if (HasDatabaseExtension(name)) {
        // The length byte and the vector's size shrink together, since the row is handed on as a
        // length-prefixed string. CreateFromTemplate puts the extension back.
        row[0] = uint8_t(row[0] - Extension().size());
        row.resize(1u + row[0]);
    }
    // Inserts before the first greater name, which keeps the rows sorted and puts equal names in
    // order of arrival.
    const auto after = std::find_if(rows->begin(), rows->end(), [&](const std::vector<uint8_t>& r) {
        return IUCompString(r.data(), row.data()) > 0;
    });
    rows->insert(after, std::move(row));
}

// ---- The dialog ----------------------------------------------------------------------------

bool NewDatabaseDialog(bool showOpenExisting) {
    LogCall("NewDatabaseDialog");
    DialogRun r;
    // The one case that returns false: there are no categories, or their menu could not be made. A
    // dialog that fails to open still returns true.
    if (!BuildCategoryMenu(r)) {
        DisposeCategoryMenu(r);
        return false;
    }
    r.dialog = OpenDialog(kNewDatabaseDialog, 0);
    if (!r.dialog) {
        DisposeCategoryMenu(r);
        return true;
    }
    SetItemPopupMenu(kCategoryPopup, 0, 1, r.categories, 1, 0, 1);
    r.list =
        NewListControl(r.dialog, nullptr, kTemplateList, -1, -1, 0, shell::kListVerticalBar, false);
    if (r.list) {
        r.list->style = shell::kListStoredRows;
        InstallUserItem(kTemplateList, r.list);
    }
    // Matches the popup's starting value of 1.
    FillTemplateList(r, 1);
    r.hasInfo = FindInfoFile(&r.info);
    SetItemEnabled(kInfoButton, r.hasInfo);
    if (!showOpenExisting) HideDialogItem(kOpenRadio);
    DefineRadioGroup(kTemplateRadio, kOpenRadio, kTemplateRadio, false);
    if (NewDialogPortItem(kBannerItem)) SetItemDrawProc(r.dialog, kBannerItem, DrawBanner);
    SetCheckBox(kHideCheck, false);
    UpdateEnabling(r);
    ShowDialog(r.dialog);
    int16_t hit = 0;
    do {
        ModalDialog(r.dialog, &hit);
        if (hit == kCategoryPopup) FillTemplateList(r, GetPopupValue(kCategoryPopup));
        UpdateEnabling(r);
    } while (hit != kOkItem && hit != kCancelItem && hit != kInfoButton);
    // Everything the actions need is read now, because the dialog and its list are gone before any
    // of them runs.
    const int16_t choice = GetRadioGroup(kTemplateRadio, kOpenRadio);
    std::array<uint8_t, 256> templateName{};
    int32_t row = -1;
    if (r.list && GetListSelection(r.list, &row) && row >= 0)
        GetListCell(r.list, row, templateName.data());
    const int16_t category = GetPopupValue(kCategoryPopup);
    // The check box takes effect with OK alone; leaving by Cancel or the info button does not
    // change the preference.
    if (hit == kOkItem && GetCheckBox(kHideCheck)) {
        TakePreferencesSnapshot();
        AppPrefs().flags |= kPrefHideTemplates;
        SavePreferences(kPreferencesApp);
    }
    DisposeListControl(&r.list);
    DisposeDialog(&r.dialog);
    DisposeCategoryMenu(r);
    // The button is tested before the radio choice, since Cancel and the info button apply
    // whatever radio is set.
    if (hit == kCancelItem) {
        ReportError(kCancelled);
    } else if (hit == kInfoButton) {
        OpenAndReport(&r.info);
    } else if (choice == kEmptyRadio) {
        (void)NewDatabaseFile(nullptr, true, kOpenShown);
    } else if (choice == kOpenRadio) {
        (void)OpenFileCommand(0);
    } else {
        CreateFromTemplate(category, templateName.data());
    }
    return true;
}

// ---- Copies -------------------------------------------------------------------------------

void CreateFromTemplate(int16_t category, const uint8_t* templateName) {
    const std::vector<std::string> names = TemplateCategories();
    if (category < 1 || size_t(category) > names.size()) return;
    std::string path = TemplateFolder() + names[size_t(category) - 1] + "\\" + Ansi(templateName);
    const std::string sourceFolder = path + "\\";
    int16_t kind = GetFileKind(path.c_str());
    // The list shows file templates without their extension, so a name not found as it stands is
    // taken as a file with the extension added. A folder of that name is found first and is
    // treated as a folder template.
    if (kind == 0) {
        path += Extension();
        kind = 1;
    }
    uint8_t prompt[256] = {};
    GetIndexedString(prompt, kFileWords, kCreateCopyIndex);
    std::array<uint8_t, 256> proposed{};
    std::memcpy(proposed.data(), templateName, 1u + templateName[0]);
    // The proposed name gets the extension for a file template; for a folder template it stays
    // bare.
    if (kind == 1) {
        uint8_t extension[16] = {};
        MacName(Extension().c_str(), extension);
        std::memcpy(proposed.data() + 1 + proposed[0], extension + 1, extension[0]);
        proposed[0] = uint8_t(proposed[0] + extension[0]);
    }
    StandardFileReply reply;
    StdPutFileSimple(prompt, proposed.data(), 1, kDatabaseFilters, nullptr, &reply);
    if (!reply.good) return;
    if (kind == 1) {
        FileSpec source{};
        MakeFileSpec(path.c_str(), &source);
        CopyTemplateFile(&source, &reply.spec);
        return;
    }
    // A folder template: a folder of the chosen name (without the
    // extension) receives a copy of every entry.
    std::array<uint8_t, 256> folderName{};
    const uint8_t* chosen = FileSpecName(&reply.spec);
    std::memcpy(folderName.data(), chosen, 1u + chosen[0]);
    if (HasDatabaseExtension(folderName.data()))
        folderName[0] = uint8_t(folderName[0] - Extension().size());
    const std::string target =
        std::string(FileSpecFolder(&reply.spec)) + Ansi(folderName.data()) + "\\";
    SECURITY_ATTRIBUTES security{12, nullptr, TRUE};
    // The final backslash is cut off for the test. Anything already there under that name, file or
    // folder, stops the copy, so entries do not get mixed into an existing folder.
    if (GetFileKind(target.substr(0, target.size() - 1).c_str()) != 0 ||
        !CreateDirectoryA(target.c_str(), &security)) {
        ReportError(kNoTemplateFolderError);
        return;
    }
    // The names are all read before the first copy, so the shared search has ended by the time
    // CopyTemplateFile starts copying and opening documents.
    std::vector<std::string> entries;
    uint8_t name[256];
    bool folder = false;
    for (bool more = FirstTemplateEntry(category, templateName, name, &folder); more;
         more = NextTemplateEntry(name, &folder))
        if (!Hidden(name)) entries.push_back(Ansi(name));
    for (const std::string& entry : entries) {
        FileSpec source{}, destination{};
        MakeFileSpec((sourceFolder + entry).c_str(), &source);
        MakeFileSpec((target + entry).c_str(), &destination);
        CopyTemplateFile(&source, &destination);
    }
}

void CopyTemplateFile(const FileSpec* source, const FileSpec* destination) {
    FileSpec from = *source;
    HANDLE in = nullptr;
    SlotState().lastEngineError = OSOpen(&from, &in, 'R');
    bool copied = false;
    FileSpec staging{};
    if (SlotState().lastEngineError == 0) {
        uint32_t size = 0;
        (void)OSGetEOF(in, &size);
        uint8_t name[256];
        GetFileDisplayName(destination, name);
        const uint8_t empty[1] = {0};
        ParamText(name, empty, empty, empty);
        ProgressRef progress = nullptr;
        // One step for each full 4096-byte block and five more: a 10000-byte file gives 2 + 5 = 7.
        // The extra steps keep the total above 0 for a tiny file.
        StartProgress(&progress, 1, kCopyProgress, 0, int32_t(size / kBlockBytes + 5));
        int32_t counter = 0;
        // The data goes to a staging file first and takes the destination's place when complete. A
        // copy that is cancelled or fails is deleted there and does not leave a partial file under
        // the chosen name.
        if (StagingSpec(destination, &staging)) {
            copied = CopyFileData(in, &staging, progress, &counter);
            if (copied)
                SlotState().lastEngineError = CommitStagedCopy(&staging, destination);
            else
                (void)OSDelete(&staging);
        } else {
            SlotState().lastEngineError = kCancelled;
        }
        EndProgress(&progress);
        OSClose(in);
    }
    // A finished copy whose commit failed ends here as well, so opening is tried only after the
    // commit has reported no error.
    if (!copied || SlotState().lastEngineError != 0) {
        // A cancel leaves the last error 0 and shows nothing.
        SetErrorParams(destination, SlotState().lastEngineError);
        ReportError(MapSystemError(SlotState().lastEngineError));
        return;
    }
    // For a folder template this runs once per entry, so each entry copied is also opened.
    FileSpec opened = *destination;
    OpenAndReport(&opened);
}
