// Who answers in tests: the alerts and dialogs that the test's dialog user
// (app/testing/dialog_user.h) shows it, and the progress dialogs' updates. The default
// responder presses an alert's default button and logs its text to the
// debug output; tests install a scripted one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace shell {

struct AlertRequest {
    int16_t id = 0;
    std::string title;  // texts as shown (Macintosh set), ^0-^3 filled in
    std::string text;
    std::vector<std::string> buttons;
    int16_t defaultButton = 1;           // 1 the first
    std::vector<int16_t> hiddenButtons;  // numbers of buttons not shown
    int16_t icon = -1;                   // 0 stop, 1 note, 2 caution; -1 none
};

struct Dialog;

// A standard file dialog on screen: what the program asked for
// (ShownFileRequest, file_dialogs.h), the dialog itself is the user's.
struct FileRequest {
    bool save = false;  // the save dialog (else the open dialog)
    int16_t templateId = 0;
    std::string prompt;        // Macintosh set; empty for none
    std::string proposedName;  // the save dialog's starting name
    HWND parent = nullptr;     // the dialog's parent window (FileDialogParent)
};

class Responder {
  public:
    virtual ~Responder() = default;
    // The button pressed, 1 the first.
    virtual int16_t Answer(const AlertRequest& alert) = 0;
    // A progress display's dialog has just updated its counter and bar;
    // the user may act on it (its Stop or Cancel button). By default nothing.
    virtual void ProgressDisplayed(HWND dialog);
    // The item the user hits next in a modal dialog, seen as a view of the
    // real dialog; what the step changes in the view (texts, check boxes,
    // pop-up choices) is then done as the user does it. By default the
    // dialog's Cancel item.
    virtual int16_t ItemHit(Dialog& dialog);
};

// The responder in use; null restores the default.
void SetResponder(Responder* responder);
Responder& CurrentResponder();

}  // namespace shell
