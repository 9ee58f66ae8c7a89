#include "app/support/responder.h"

#include "app/support/dialog_view.h"
#include "win/debug.h"

namespace shell {
namespace {

// Presses the default button; the text
// goes to the debug output so that an unattended run leaves a trace.
class DefaultResponder final : public Responder {
  public:
    int16_t Answer(const AlertRequest& alert) override {
        const std::string line = "Alert " + std::to_string(alert.id) + ": " + alert.text + "\n";
        OutputDebugStringA(line.c_str());
        return alert.defaultButton;
    }
};

DefaultResponder g_default;
Responder* g_current = &g_default;

}  // namespace

void Responder::ProgressDisplayed(HWND) {}

int16_t Responder::ItemHit(Dialog& dialog) {
    return dialog.cancelItem;
}

void SetResponder(Responder* responder) {
    g_current = responder ? responder : &g_default;
}
Responder& CurrentResponder() {
    return *g_current;
}

}  // namespace shell
