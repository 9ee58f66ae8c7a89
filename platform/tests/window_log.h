// Test windows that record every message they get, as "name MESSAGE(args)",
// and then do what DefWindowProcA does.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "qxtest/sandbox.h"
#include "win/messages.h"
#include "win/user.h"

namespace qxtest {

class WindowLog : public Sandbox {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A window of the recording class (CS_DBLCLKS when asked), named for
    // the log. A child when `parent` is given with WS_CHILD in `style`.
    HWND Make(const std::string& name, DWORD style, RECT r, HWND parent = nullptr,
              DWORD exStyle = 0, bool doubleClicks = false, int id = 0);
    // The log so far, taken.
    std::vector<std::string> Take();
    // Takes and dispatches every waiting message (translating keys).
    void Pump();

    // Called before the default handling; a set answer replaces it.
    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> intercept;

    static WindowLog* current;
    std::map<HWND, std::string> names;
    std::vector<std::string> log;

  private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    std::string Describe(HWND, UINT, WPARAM, LPARAM);
    std::string NameOf(HWND w) const;
};

}  // namespace qxtest
