// The one path by which the layers below the shell raise an alert: at the
// moment the alert belongs to, they hand the reporter what it names; the
// shell installs the reporter that shows it (support/errors.h: the same
// alerts, ids and texts), and a test may install a recording double
// (app/testing/recording_alerts.h) to assert codes without scripting a button.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/installed_services.h"
#include "toolbox/file_spec.h"

class AlertReporter {
  public:
    virtual ~AlertReporter() = default;

    // The damaged-file alert (8) naming the file (none: "<unknown>"); its
    // Exit button ends the program.
    virtual void FileAlert(const FileSpec* spec) = 0;
    // The code's message with ^0 = number; then the program ends, as the
    // work that met the code cannot go on. A double must not return.
    virtual void Fatal(int16_t code, int32_t number) = 0;
};

// The installed reporter; Install gives back the one it replaces.
inline AlertReporter& Alerts() {
    return InstalledServices<AlertReporter>::Get();
}
inline AlertReporter* InstallAlertReporter(AlertReporter* reporter) {
    return InstalledServices<AlertReporter>::Install(reporter);
}
