// What the layers below the shell ask of the menu state: bring the menus
// up to date for a window (a mode changed, a file closed), and whether the
// menus allow a command now (script steps and buttons refuse what the
// menus would refuse), and a command carried out as from the bar. The shell answers
// (shell/menu_state.h) and installs its answers at start-up.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/installed_services.h"

struct DocumentRecord;

class MenuStateServices {
  public:
    virtual ~MenuStateServices() = default;

    // The menus recomputed for the window (none: the front document
    // window); menu 0 is every menu, with the bar's mode menus and
    // accelerators following the window's mode.
    virtual void AdjustMenus(DocumentRecord* window, int16_t menu) = 0;
    virtual bool IsMenuCommandEnabled(DocumentRecord* window, int16_t menu, int16_t item) = 0;
    // The command carried out by the dispatcher as if chosen from the bar
    // (a context menu's choice); window none: the front document window.
    virtual void RunCommand(DocumentRecord* window, int16_t menu, int16_t item) = 0;
};

inline MenuStateServices& MenuState() {
    return InstalledServices<MenuStateServices>::Get();
}
inline MenuStateServices* InstallMenuStateServices(MenuStateServices* services) {
    return InstalledServices<MenuStateServices>::Install(services);
}
