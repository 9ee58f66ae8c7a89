// An alert reporter that records instead of showing, installed for the
// life of the object: a test asserts the codes and alerts of a call with no
// responder script.
#pragma once

#include <cstdint>
#include <vector>

#include "app/support/alert_reporter.h"

// What a fatal report carries; thrown, as a fatal report does not return.
struct FatalReported {
    int16_t code;
    int32_t number;
};

class RecordingAlerts final : public AlertReporter {
  public:
    RecordingAlerts() : previous_(InstallAlertReporter(this)) {}
    ~RecordingAlerts() override { InstallAlertReporter(previous_); }
    RecordingAlerts(const RecordingAlerts&) = delete;
    RecordingAlerts& operator=(const RecordingAlerts&) = delete;

    void FileAlert(const FileSpec* spec) override { fileAlerts.push_back(spec); }
    void Fatal(int16_t code, int32_t number) override { throw FatalReported{code, number}; }

    // The file of each damaged-file alert, in order.
    std::vector<const FileSpec*> fileAlerts;

  private:
    AlertReporter* previous_;
};
