// The commands layer's answers to the layers below it.
#include "app/commands/commands_layer.h"

#include "app/calc/formula_dialog_services.h"
#include "app/commands/button_step_commands.h"
#include "app/commands/new_file_answers.h"
#include "app/commands/specify_calculation_dialog.h"

namespace {

class FormulaDialog final : public FormulaDialogServices {
  public:
    bool RunFormulaDialog(FieldEditRecord* record, uint8_t mode) override {
        return RunSpecifyCalculationDialog(record, mode);
    }
};
// Static, because the installer is given its address and lower layers call through it later.
FormulaDialog g_formulaDialog;

}  // namespace

// Connects the lower layers to dialogs and commands they cannot call directly; it belongs before
// their first use.
void InstallCommandsLayer() {
    InstallFormulaDialogServices(&g_formulaDialog);
    InstallNewFileAnswers();
    InstallButtonStepCommands();
}
