// What formulas read from above the formula machinery, answered here where
// the window, the scripts, the layouts and the plug-ins are all in reach.
#include "docwindow/formula_reach.h"

#include <algorithm>

#include "app/calc/formula_reach_services.h"
#include "app/docwindow/doc_window.h"
#include "app/exchange/extern_files.h"
#include "app/exchange/plugin_table.h"
#include "app/layout/drawer_state.h"
#include "app/layout/layout_names.h"
#include "app/layout/layout_objects.h"
#include "app/layout/object_records.h"
#include "app/records/field_names.h"
#include "app/scripts/script_names.h"
#include "app/scripts/script_state.h"

namespace {

// The facts of field object i of the scan's layout (none in a scan of all
// fields, where only the reference counts).
void ReadObjectFacts(const LayoutObjectScan& scan, int16_t i, FieldObjectFacts* f) {
    int16_t count = 0;
    Handle list = scan.list >= 0 ? GetLayoutObjectList(scan.list, &count) : nullptr;
    // A missing list or an index outside 0 to count - 1 leaves f untouched, so the caller has to
    // pass freshly reset facts.
    if (!list || i < 0 || i >= count) return;
    // The entry is copied out of the handle's block, so the reads below don't depend on that block
    // staying where it is.
    const LayoutObjectEntry e = *LayoutObjectAt(list, i);
    f->left = e.bounds.left, f->top = e.bounds.top;
    f->right = e.bounds.right, f->bottom = e.bounds.bottom;
    f->rotation = e.rotation;
    f->repetitions = FieldRepetitionsShown(e);
    f->style = ObjectDisplayStyle(e);
    uint8_t attributes[kObjectAttributeRoom];
    ReadObjectAttributes(scan.list, e, attributes);
    const uint8_t* key = attributes + kObjectValueListAt;
    // The key starts with its length byte, which is cut to what fits after the length byte in f:
    // if valueList had 64 bytes, a length of 200 would become 63. The copy below uses the cut
    // length.
    f->valueList[0] = std::min<uint8_t>(key[0], uint8_t(f->valueList.size() - 1));
    std::copy_n(key + 1, f->valueList[0], f->valueList.begin() + 1);
}

class FormulaReachAnswers final : public FormulaReachServices {
  public:
    ScriptFacts RunningScript() override {
        const ScriptState& s = CurrentScript();
        ScriptFacts facts;
        facts.running = s.running != 0;
        facts.lastError = s.lastError;
        facts.messageChoice = s.messageChoice;
        // The name is looked up only while a script runs; otherwise it keeps its default, though
        // the last error and message choice are still reported.
        if (facts.running) ReadScriptName(s.document, s.scriptKey.data(), facts.name.data());
        return facts;
    }
    FieldEntryFacts FieldEntry() override {
        const ActiveFieldState& a = ActiveField();
        FieldEntryFacts facts;
        facts.kind = a.editorKind;
        facts.stage = a.fieldActive;
        facts.repetition = a.repetition;
        facts.portalRow = a.portalRow;
        if (a.editorKind != kEditorNone) FieldRefDisplayName(a.field, facts.name.data());
        return facts;
    }
    int16_t ScreenDepth() override { return ScreenColorDepth(); }
    void LayoutName(DocumentRecord* d, int32_t number, uint8_t* name) override {
        FindLayoutByName(d, number, name);
    }
    bool CallExternalFunction(const uint8_t* name, Handle parameter, Handle result) override {
        // The leading :: is needed: without it the name would find this method first and call
        // itself without end.
        return ::CallExternalFunction(name, parameter, result);
    }
    DocumentRecord* NextOpenFile(DocumentRecord* after, uint8_t* name) override {
        return ExternNextOpenFile(after, name);
    }
    DocumentRecord* FindOpenFile(const uint8_t* name) override { return ExternFindOpenFile(name); }
    bool FindLayoutKey(DocumentRecord* d, const uint8_t* name, uint8_t* key) override {
        return FindLayoutIndexByName(d, name, key);
    }
    // False means only that the scan could not begin. A visitor that stops early still gives true,
    // as does a layout with no field objects.
    bool ScanFieldObjects(DocumentRecord* d, const uint8_t* layoutKey,
                          const FieldObjectVisit& visit) override {
        LayoutObjectScan scan;
        if (!BeginLayoutObjectScan(d, layoutKey, &scan)) return false;
        FieldObjectFacts f;
        int16_t index = -1;
        while (NextLayoutObject(&scan, f.ref.data(), &index)) {
            ReadObjectFacts(scan, index, &f);
            if (!visit(f)) break;
            // Reset after each visit, because ReadObjectFacts may return without writing and the
            // next field would then show the bounds and style of the one before.
            f = FieldObjectFacts{};
        }
        EndLayoutObjectScan(&scan);
        return true;
    }
    void ScanScriptNames(DocumentRecord* d, const NameVisit& visit) override {
        ExternScriptWalk walk;
        if (!ExternOpenScriptList(d, &walk)) return;
        uint8_t name[256];
        // The visitor is called in the loop's condition, so the walk ends when the names run out
        // or when the visitor returns false; either way the list is closed below.
        while (ExternNextScriptName(&walk, name) && visit(name)) {
        }
        ExternCloseScriptList(&walk);
    }
};

// Holds no state of its own and lives as long as the program, so the pointer handed over in
// InstallFormulaReach stays valid.
FormulaReachAnswers g_answers;

}  // namespace

void InstallFormulaReach() {
    InstallFormulaReachServices(&g_answers);
}
