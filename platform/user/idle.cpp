// The idle hook: a message loop under the test clock that finds nothing to
// do asks the host what the user does now.
#include "plat/ui_input.h"
#include "user/queue.h"
#include "user/ui_state.h"
#include "user/window_table.h"
#include "win/debug.h"
#include "win/input.h"

namespace plat {

std::string IdleState::Describe() const {
    std::string out = active ? "active window \"" + title + "\" of class " + className
                             : std::string("no active window");
    if (!detail.empty()) out += " (" + detail + ")";
    if (!openMenu.empty()) out += ", menu \"" + openMenu + "\" open";
    return out;
}

void SetIdleHook(IdleHook hook, IdleReporter reporter) {
    user::Lock lock(user::TheTable().mu);
    user::Ui().idleHook = std::move(hook);
    user::Ui().idleReporter = std::move(reporter);
}

void SetIdleDetail(HWND window, const std::string& detail) {
    user::Lock lock(user::TheTable().mu);
    if (user::Window* w = user::FindWindowRecord(user::TheTable(), window)) w->idleDetail = detail;
}

void SetOpenMenu(const std::string& title) {
    user::Lock lock(user::TheTable().mu);
    user::Ui().openMenu = title;
}

IdleState CurrentIdleState() {
    user::Lock lock(user::TheTable().mu);
    IdleState s;
    s.openMenu = user::Ui().openMenu;
    if (user::Window* w = user::Current().active) {
        s.active = w->handle;
        s.className = w->cls->name;
        s.title = w->text;
        s.detail = w->idleDetail;
    }
    return s;
}

}  // namespace plat

namespace plat::user {

void RunIdleRound() {
    const IdleState state = CurrentIdleState();
    const std::string description = state.Describe();
    IdleHook hook;
    IdleReporter reporter;
    {
        Lock lock(TheTable().mu);
        hook = Ui().idleHook;
        reporter = Ui().idleReporter;
    }
    if (hook && hook(state)) {
        Lock lock(TheTable().mu);
        Ui().idleRounds = 0;
        Ui().lastIdleDescription.clear();
        return;
    }
    bool report;
    int rounds;
    {
        Lock lock(TheTable().mu);
        UiState& s = Ui();
        report = s.lastIdleDescription != description;
        s.idleRounds = report ? 1 : s.idleRounds + 1;
        s.lastIdleDescription = description;
        rounds = s.idleRounds;
    }
    if (report) {
        const std::string text = "nothing answered the waiting " + description;
        if (reporter)
            reporter(text);
        else
            OutputDebugStringA((text + "\n").c_str());
    }
    if (rounds >= 3) {
        PostQuitMessage(0);
        Lock lock(TheTable().mu);
        Ui().idleRounds = 0;
        Ui().lastIdleDescription.clear();
        return;
    }
    if (state.active) PressKey(VK_ESCAPE);
}

}  // namespace plat::user
