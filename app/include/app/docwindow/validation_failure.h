// The answer to a value that fails its field's checks: the record layer's
// error call-back while a field is stored or a record committed.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct FieldRefRecord;

// *code on entry: the failed check (500 invalid date, 501 invalid time,
// 502 not a number, 503 out of range, 504 not unique, 505 not an existing
// value, 506 not in the value list, 507 the validation calculation is
// false, 508 invalid find request, 509 required). The validation alert
// (asking_alerts.h) shows the field's message: 1509 when the user may keep
// the value (the privilege to override data entry warnings, on a field
// that is not strict), else 1510. On return 0 accepts the value, 1 reverts
// the field, anything else leaves the failure in force. Under error
// capture in a script nothing is shown and the failure stays; a required
// field that is not on the current layout is told and then let go.
void HandleValidationFailure(FieldRefRecord* ref, int16_t* code);
