// What the error reporter reads and keeps between reports: the script's
// error capture, the records a loop skipped, the field an error is about,
// the holder of a lock the host refused, and the last rotation warning.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

struct DocumentRecord;

struct ErrorReporterState {
    // On from a Set Error Capture [On] step until the script halts or
    // turns it off: most reports then show nothing.
    bool errorCaptureOn = false;
    // Records a loop skipped as other users held them; the next report
    // shows skippedRecordAlert (1561 after a modify loop, 1562 after a
    // delete) with ^0 = the count first, and clears the count.
    int32_t skippedRecordCount = 0;
    int16_t skippedRecordAlert = 0;
    // The field a field-level error is about (a qualified field reference,
    // length-prefixed) in its document; the report that names or shows it
    // clears it (none: the caller's parameter texts name the field).
    DocumentRecord* errorSubjectDocument = nullptr;
    std::array<uint8_t, 256> errorSubjectField{};
    // The user who holds a lock the host refused (length-prefixed, at most
    // 32 characters).
    std::array<uint8_t, 33> lockHolderName{};
    // The last of the rotation warnings 4154 to 4156 shown (0: none).
    int16_t lastRotationWarning = 0;
};

ErrorReporterState& ReporterState();
void ResetReporterStateForTest();

// Alerts of the skipped records.
constexpr int16_t kInUseAfterModify = 1561, kInUseAfterDelete = 1562;
void SetSkippedRecords(int32_t count, int16_t alertId);
// The script's error capture.
inline bool ErrorCaptureOn() {
    return ReporterState().errorCaptureOn;
}
inline void SetErrorCapture(bool on) {
    ReporterState().errorCaptureOn = on;
}
