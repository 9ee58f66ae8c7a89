// The text size steps, least form.
#include "app/commands/text_size_steps.h"

#include <string>

#include "app/support/call_log.h"

void StepTextSize(DocumentRecord*, int16_t item) {
    LogCall("StepTextSize " + std::to_string(item));
}
