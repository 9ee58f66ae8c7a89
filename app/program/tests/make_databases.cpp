// qxt_make_databases [--records N] PATH...: database files at these Windows
// paths of the machine that QX_C_ROOT names, for the tests that start the
// program as real processes. Each starts as File > New starts a file (its
// first catalogue records and version text, no passwords, and the level of
// field definitions with no field in it, which Define Fields lists), and
// with --records holds N records of five 200-byte texts each (about 1 KB a
// record) and the record count of a properly closed file. Exit code 1 when
// one cannot be made.
//
// qxt_make_databases --fields NAME:TYPE,... PATH: one file made by the
// program itself, headless on the test clock: File > New, then the fields
// (TYPE text, number, date, time or container) made as Define Fields makes
// them, so that its first layout shows them, and File > Exit; the file
// holds the one empty record a new file starts with.
//
// qxt_make_databases --fields NAME:TYPE/STYLE,... --values A,B,... PATH: as
// above, and the fields given a STYLE (list: pop-up list, menu: pop-up
// menu, check: check boxes, radio: radio buttons) show one custom value
// list of the values given ("-" a separator) in the first layout.
//
// qxt_make_databases --fields NAME:TYPE,... --next-button N PATH: the same,
// with N records in all (New Record after the first), and a "Next" button
// over the whole body of the layout: a click on it goes to the next record.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/docwindow/document_state.h"
#include "app/docwindow/field_edit_state.h"
#include "app/files/access_privileges.h"
#include "app/files/documents.h"
#include "app/files/new_files.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_object_kinds.h"
#include "app/layout/layout_objects.h"
#include "app/layout/object_records.h"
#include "app/scripts/button_steps.h"
#include "app/shell/application.h"
#include "app/shell/engine_start.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/slots.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "engine/field_defs.h"
#include "plat/control.h"
#include "plat/ui_input.h"
#include "program/sample_database.h"
#include "testing/value_list_support.h"
#include "text_records_file.h"
#include "toolbox/memory.h"
#include "win/windows.h"

namespace {

bool MakeDatabase(FileSpec spec, uint32_t records) {
    using namespace catalog;
    FileRecord file{};
    slots::Slot s = slots::kNoSlot;
    NewSlot(&s);
    if (!CreateDatabaseFile(s, &spec, &file, false)) {
        SlotFreeId(s);
        return false;
    }
    SlotPut(s, KeyPath{top::kDocument, document::kMadeBy}.data(), NewFileVersionText());
    GiveEmptyPasswords(s);
    slots::Slot level = slots::kNoSlot;
    NewSlot(&level);
    SlotCreateLevel(s, KeyPath{top::kFields, fields::kDefinitions}.data(), level);
    SlotFreeId(level);
    if (records > 0) {
        workload::PutTextRecords(s, records);
        StoreRecordCount(s, int32_t(records));
    }
    CloseFileSlot(s);
    SlotFreeId(s);
    return true;
}

// The file --fields makes: its path and fields, their display styles (0
// standard), the value list's lines, and whether it was made.
struct FieldsFile {
    std::string path;
    int records = 1;  // with a "Next" button: the records made in all
    bool nextButton = false;
    std::vector<std::string> names;
    std::vector<program::NewField> fields;
    std::vector<uint8_t> styles;
    std::string values;
    bool made = false;
};
FieldsFile g_fieldsFile;

bool ParseFields(const std::string& spec) {
    static const std::pair<const char*, uint8_t> kTypes[] = {{"text", kFieldText},
                                                             {"number", kFieldNumber},
                                                             {"date", kFieldDate},
                                                             {"time", kFieldTime},
                                                             {"container", kFieldContainer}};
    size_t at = 0;
    while (at < spec.size()) {
        const size_t end = std::min(spec.find(',', at), spec.size());
        const std::string one = spec.substr(at, end - at);
        const size_t colon = one.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        static const std::pair<const char*, uint8_t> kStyles[] = {{"", kStyleStandard},
                                                                  {"list", kStylePopUpList},
                                                                  {"menu", kStylePopUpMenu},
                                                                  {"check", kStyleCheckBoxes},
                                                                  {"radio", kStyleRadioButtons}};
        const size_t slash = std::min(one.find('/', colon), one.size());
        const std::string type = one.substr(colon + 1, slash - colon - 1);
        const std::string style = one.substr(std::min(slash + 1, one.size()));
        auto styled = std::find_if(std::begin(kStyles), std::end(kStyles),
                                   [&style](const auto& t) { return style == t.first; });
        if (styled == std::end(kStyles)) return false;
        g_fieldsFile.styles.push_back(styled->second);
        auto row = std::find_if(std::begin(kTypes), std::end(kTypes),
                                [&type](const auto& t) { return type == t.first; });
        if (row == std::end(kTypes)) return false;
        g_fieldsFile.names.push_back(one.substr(0, colon));
        g_fieldsFile.fields.push_back({nullptr, row->second});
        at = end + 1;
    }
    for (size_t i = 0; i < g_fieldsFile.fields.size(); ++i)
        g_fieldsFile.fields[i].name = g_fieldsFile.names[i].c_str();
    return !g_fieldsFile.fields.empty();
}

// The first layout's field objects (one a field, in the fields' order)
// given their styles and the value list.
void StyleFieldObjects(DocumentRecord* d) {
    if (std::all_of(g_fieldsFile.styles.begin(), g_fieldsFile.styles.end(),
                    [](uint8_t style) { return style == kStyleStandard; }))
        return;
    const auto list = valuelisttest::SaveCustomValueList(d, g_fieldsFile.values);
    int16_t count = 0;
    Handle objects = GetLayoutObjectList(d->currentLayout, &count);
    size_t field = 0;
    for (int16_t i = 0; objects && i < count && field < g_fieldsFile.styles.size(); ++i) {
        LayoutObjectEntry* e = LayoutObjectAt(objects, i);
        if (e->kind != kLayoutFieldObject) continue;
        const uint8_t style = g_fieldsFile.styles[field++];
        if (style == kStyleStandard) continue;
        e->kindBytes[1] = style;
        uint8_t attributes[kObjectAttributeRoom];
        ReadObjectAttributes(d->currentLayout, *e, attributes);
        std::memcpy(attributes + kObjectValueListAt, list.data(),
                    std::min<size_t>(list[0] + 1u, kObjectAttributeRoom - kObjectValueListAt));
        WriteObjectAttributes(d->currentLayout, e, attributes);
    }
    SaveLayoutObjects(d->currentLayout);
}

// A button over the body below the layout's header: its group begin holds
// the step (go to record, next), a text object labels it, a group end
// closes it.
bool AddNextButton(DocumentRecord* d) {
    if (!LockLayoutForEditing(d)) return false;
    const Rect bounds{0, 30, 600, 250};
    LayoutObjectEntry begin{};
    begin.kind = kLayoutGroupBegin;
    begin.bounds = bounds;
    begin.stepCode = kStepGoToRecord;
    begin.stepOptions[0] = 0x2;
    auto* bytes = reinterpret_cast<uint8_t*>(&begin);
    bytes[kButtonTextAt] = 1;
    bytes[kButtonTextAt + 1] = kRecordChoiceNext;
    begin.kindWord3 = 2;
    SetObjectPortalIndex(&begin, -1);
    LayoutObjectEntry label{};
    label.kind = kLayoutTextObject;
    label.bounds = Rect{2, 32, 598, 248};
    SetObjectPortalIndex(&label, -1);
    LayoutObjectEntry end{};
    end.kind = kLayoutGroupEnd;
    end.bounds = bounds;
    SetObjectPortalIndex(&end, -1);
    const bool added = AddLayoutObject(d->currentLayout, begin) &&
                       AddLayoutObject(d->currentLayout, label) &&
                       AddLayoutObject(d->currentLayout, end);
    SaveCurrentLayout(d, 0);
    return added;
}

bool MakeFieldsFile() {
    DocumentRecord* d = program::NewFileWithFields(g_fieldsFile.path.c_str(), g_fieldsFile.fields);
    if (d) StyleFieldObjects(d);
    g_fieldsFile.made = d != nullptr && (!g_fieldsFile.nextButton || AddNextButton(d));
    return g_fieldsFile.made;
}

// The program's start-up with no file named makes the file; once the frame
// waits, File > Exit closes it as a user's session would.
int RunProgramForFieldsFile(char* program) {
    constexpr UINT kFileExitCommand = 0x0210, kNewRecordCommand = 0x0406;
    char* argv[] = {program};
    plat::SetCommandLine(1, argv);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    plat::UseTestClock(now.count());
    auto exitChosen = std::make_shared<bool>(false);
    auto recordsLeft = std::make_shared<int>(g_fieldsFile.records - 1);
    plat::SetIdleHook([exitChosen, recordsLeft](const plat::IdleState& state) {
        const bool frameWaits =
            FrameWindow && state.openMenu.empty() && (!state.active || state.active == FrameWindow);
        if (*exitChosen || !frameWaits) return false;
        // The further records, one New Record a wait, then File > Exit.
        if (*recordsLeft > 0) {
            --*recordsLeft;
            PostMessageA(FrameWindow, WM_COMMAND, kNewRecordCommand, 0);
            return true;
        }
        *exitChosen = true;
        PostMessageA(FrameWindow, WM_COMMAND, kFileExitCommand, 0);
        return true;
    });
    SetStartWithoutFiles(MakeFieldsFile);
    const int code = AppMain(GetModuleHandleA(nullptr), SW_SHOWDEFAULT);
    if (!g_fieldsFile.made)
        std::fprintf(stderr, "qxt_make_databases: %s cannot be made\n", g_fieldsFile.path.c_str());
    return g_fieldsFile.made && code == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool option = argc == 6 && std::strcmp(argv[1], "--fields") == 0;
    const bool values = option && std::strcmp(argv[3], "--values") == 0;
    const bool nextButton = option && std::strcmp(argv[3], "--next-button") == 0;
    if ((argc == 4 && std::strcmp(argv[1], "--fields") == 0) || values || nextButton) {
        g_fieldsFile.path = argv[argc - 1];
        if (values) {
            // One value a line, each ended by a return.
            for (const char c : std::string(argv[4]) + ",")
                g_fieldsFile.values += c == ',' ? '\r' : c;
        }
        if (nextButton) {
            g_fieldsFile.nextButton = true;
            g_fieldsFile.records = std::clamp(std::atoi(argv[4]), 1, 1000);
        }
        if (!ParseFields(argv[2])) {
            std::fprintf(stderr, "qxt_make_databases: bad field list %s\n", argv[2]);
            return 1;
        }
        return RunProgramForFieldsFile(argv[0]);
    }
    if (!LoadResourceLibrary() || MemInitZone() != 0) return 1;
    StartEngine();
    bool made = SlotState().lastEngineError == 0;
    int first = 1;
    uint32_t records = 0;
    if (argc > 2 && std::strcmp(argv[1], "--records") == 0) {
        records = uint32_t(std::strtoul(argv[2], nullptr, 10));
        first = 3;
    }
    for (int i = first; made && i < argc; ++i) {
        FileSpec spec{};
        MakeFileSpec(argv[i], &spec);
        made = MakeDatabase(spec, records);
        if (!made) std::fprintf(stderr, "qxt_make_databases: %s cannot be made\n", argv[i]);
    }
    ShutdownEngine();
    MemFreeZone();
    UnloadResourceLibrary();
    return made ? 0 : 1;
}
