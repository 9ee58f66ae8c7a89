// What a progress poll asks of the sharing layer, so that guests are served
// and the networking module keeps working while a long operation runs: one
// step of serving the host connections, a networking module's message
// handed to the module, and the engine's cache given one idle flush. The
// files layer installs the answers at start-up; with none installed a poll
// only looks at the keyboard and the dialog.
//
// Thread: the program's main thread only.
#pragma once

#include "app/support/installed_services.h"
#include "win/types.h"

class ProgressServices {
  public:
    virtual ~ProgressServices() = default;

    virtual void PollHosts() = 0;
    virtual void NetworkMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void IdleFlush() = 0;
};

inline ProgressServices* InstallProgressServices(ProgressServices* services) {
    return InstalledServices<ProgressServices>::Install(services);
}
