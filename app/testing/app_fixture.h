// The main program's test fixture: a fresh machine, the resource library
// handed to the toolbox, the memory zone and the engine started with the
// program's own call-backs, and a scripted responder that answers alerts
// as the test expects (an unexpected alert fails the test).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/support/dialog_view.h"
#include "app/support/responder.h"
#include "plat/ui_input.h"
#include "qxtest/sandbox.h"
#include "toolbox/file_spec.h"

namespace apptest {

// What FatalExit becomes in tests.
struct FatalExitEvent {};

class ScriptedResponder final : public shell::Responder {
  public:
    // The next alert must be this one; the button is pressed.
    void ExpectAlert(int16_t id, int16_t button) { expected_.push_back({id, button}); }
    // For tests that assert the codes reported (a report hook) rather than
    // their alerts: an alert not expected is answered with its default
    // button instead of failing the test.
    void AnswerUnexpectedAlerts() { answerUnexpected_ = true; }
    // The next ModalDialog must be of this dialog: the actions are done on
    // its items (text typed into an edit item, or a pop-up's menu item
    // chosen when popup is not 0), then the item is hit.
    struct DialogAction {
        int16_t item;
        std::string text;
        int16_t popup = 0;
    };
    void ExpectDialog(int16_t id, std::vector<DialogAction> actions, int16_t itemHit) {
        dialogs_.push_back({id, std::move(actions), itemHit});
    }
    // The next standard file dialog on screen: the file's path is typed
    // into its name field and Enter pressed; nullopt presses Escape.
    void ExpectFile(std::optional<FileSpec> file) { files_.push_back(file); }
    // The next message box shows this text (a part of it): the key is
    // pressed there (Enter its default button, a letter a button's).
    void ExpectBox(std::string text, int virtualKey) {
        boxes_.push_back({std::move(text), virtualKey});
    }
    // After the n-th update of progress dialogs (1 the first; 0 never) the
    // user clicks the dialog's Stop or Cancel button; counted from here.
    void StopProgressAt(int update) {
        stopAt_ = update;
        updates_ = 0;
    }
    // The same at the first update that shows `line` as the dialog's first
    // item (a step's text); empty: never.
    void StopProgressWhenShowing(std::string line) { stopLine_ = std::move(line); }
    // Each update of a progress dialog moves the test clock on by millis
    // (0: it stands still), as on a machine where the work takes time: the
    // operation's next update then polls and updates the dialog again.
    void LetProgressTakeTime(uint32_t millis) { updateMillis_ = millis; }
    // Progress dialog updates seen so far, and the texts their first items
    // showed, each once in a row.
    int progressUpdates() const { return updates_; }
    const std::vector<std::string>& progressLines() const { return progressLines_; }

    int16_t Answer(const shell::AlertRequest& alert) override;
    void ProgressDisplayed(HWND dialog) override;
    int16_t ItemHit(shell::Dialog& dialog) override;
    // Acts on the file dialog or message box waiting for the user, as
    // scripted; false for any other window (the fixture's idle hook).
    bool ActOn(const plat::IdleState& state);

    // Alerts shown so far, in order.
    const std::vector<shell::AlertRequest>& shown() const { return shown_; }
    // File dialogs shown so far, in order: what the program asked for, the
    // parent as the dialog on screen has it.
    const std::vector<shell::FileRequest>& fileRequests() const { return fileRequests_; }
    // Fails the test for expected alerts that never came.
    void VerifyDone();

  private:
    struct Expected {
        int16_t id;
        int16_t button;
    };
    std::deque<Expected> expected_;
    bool answerUnexpected_ = false;
    struct ExpectedDialog {
        int16_t id;
        std::vector<DialogAction> actions;
        int16_t itemHit;
    };
    std::deque<ExpectedDialog> dialogs_;
    std::vector<shell::AlertRequest> shown_;
    std::deque<std::optional<FileSpec>> files_;
    std::vector<shell::FileRequest> fileRequests_;
    struct ExpectedBox {
        std::string text;
        int key;
    };
    std::deque<ExpectedBox> boxes_;
    int stopAt_ = 0;
    int updates_ = 0;
    std::string stopLine_;
    uint32_t updateMillis_ = 0;
    std::vector<std::string> progressLines_;
};

class AppTest : public qxtest::Sandbox {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A local FileSpec for a file of the C: root's folder.
    FileSpec Spec(const std::string& name) const;

    ScriptedResponder responder;
};

}  // namespace apptest
