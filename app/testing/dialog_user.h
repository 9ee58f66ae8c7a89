// The user of the real dialogs in tests: asked from the platform's idle
// hook while a dialog waits, it shows the responder a view of the current
// dialog, makes the changes the responder's step made in the view as a user
// makes them (text typed into edit items, check boxes and radio buttons
// clicked, pop-up items chosen), then clicks the item hit at its centre.
#pragma once

#include <functional>
#include <vector>

#include "app/support/dialog_view.h"
#include "plat/ui_input.h"

namespace apptest {

// The dialog as its user sees it now.
inline shell::Dialog View(DialogPtr dialog) {
    return shell::ReadDialogView(dialog);
}

// False when no dialog of the manager is up, shown and waiting: another
// window active above it (a message box, a file dialog) is not its to answer.
bool AnswerCurrentDialog(const plat::IdleState& state);

// Runs the dialog's modal loop until an item is hit, taking the next step
// each time it waits (and nothing once the steps are done); alerts and
// dialogs above it are answered meanwhile.
int16_t RunDialogSteps(DialogPtr dialog, const std::vector<std::function<void()>>& steps);
// A click at the centre of the dialog's item.
void ClickItem(DialogPtr dialog, int16_t item);

}  // namespace apptest
