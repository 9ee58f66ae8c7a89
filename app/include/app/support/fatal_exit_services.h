// What a fatal exit asks of the layers above before the program ends: no
// guest request served any more (the files layer installs the answer at
// start-up, files/files_layer.h); an emergency exit also releases the
// spelling library (the exchange layer tells how).
//
// Thread: the program's main thread only.
#pragma once

#include "app/support/installed_services.h"

class FatalExitServices {
  public:
    virtual ~FatalExitServices() = default;

    virtual void StopServingGuests() = 0;
};

// The installed services; Install gives back the ones it replaces.
inline FatalExitServices& FatalExitSteps() {
    return InstalledServices<FatalExitServices>::Get();
}
inline FatalExitServices* InstallFatalExitServices(FatalExitServices* services) {
    return InstalledServices<FatalExitServices>::Install(services);
}

// How the layer that loads the spelling library releases it; an emergency
// exit calls it (none set: nothing to release).
void SetSpellerRelease(void (*release)());
