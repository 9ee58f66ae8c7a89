// What formulas read from above the formula machinery, answered here where
// the window, the scripts, the layouts and the plug-ins are all in reach.
#include "docwindow/formula_reach.h"

#include "app/calc/formula_reach_services.h"
#include "app/docwindow/doc_window.h"
#include "app/exchange/plugin_table.h"
#include "app/layout/drawer_state.h"
#include "app/layout/layout_names.h"
#include "app/records/field_names.h"
#include "app/scripts/script_names.h"
#include "app/scripts/script_state.h"

namespace {

class FormulaReachAnswers final : public FormulaReachServices {
  public:
    ScriptFacts RunningScript() override {
        const ScriptState& s = CurrentScript();
        ScriptFacts facts;
        facts.running = s.running != 0;
        facts.lastError = s.lastError;
        facts.messageChoice = s.messageChoice;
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
        return ::CallExternalFunction(name, parameter, result);
    }
};

FormulaReachAnswers g_answers;

}  // namespace

void InstallFormulaReach() {
    InstallFormulaReachServices(&g_answers);
}
