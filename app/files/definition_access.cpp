// Definition access of a file and the access entries of new fields.
#include "app/files/definition_access.h"

#include <string>

#include "app/slots/catalog_ids.h"
#include "app/slots/long_value_slots.h"
#include "app/support/errors.h"
#include "engine/key_path.h"

namespace {

constexpr int16_t kGuestCannotDefine = 903;
constexpr int16_t kWaitForGuestsDialog = 530;
constexpr int16_t kAskButton = 1;

int GuestCount(const DocumentRecord* d) {
    int n = 0;
    for (const HostParticipantRecord* g : d->guestSlots) n += g != nullptr;
    return n;
}

void PStrFrom(const std::string& text, uint8_t* out) {
    out[0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::copy_n(text.data(), out[0], out + 1);
}

}  // namespace

bool HasDefinitionAccess(DocumentRecord* d) {
    return d->workingFile == d->databaseFile && !d->definitionConfirmPending;
}

bool ConfirmExclusiveDefinitionAccess(DocumentRecord* d) {
    if (d->databaseFile != d->workingFile) {
        ParamText(FileSpecName(&d->spec), nullptr, nullptr, nullptr);  // the alert names the file
        ReportError(kGuestCannotDefine);
        return false;
    }
    // Asking the guests to close goes through the sharing host's notices;
    // each answer of Ask looks again whether they have gone.
    while (d->hosted && GuestCount(d) > 0) {
        uint8_t count[256];
        PStrFrom(std::to_string(GuestCount(d)), count);
        ParamText(count, FileSpecName(&d->spec), nullptr, nullptr);
        if (Alert(kWaitForGuestsDialog, 0) != kAskButton) return false;
    }
    return true;
}

void AcquireDefinitionAccess(DocumentRecord* d, bool access) {
    if (d->databaseFile != d->workingFile) return;
    if (!access) {
        d->definitionConfirmPending = 1;
        return;
    }
    if (d->definitionConfirmPending && ConfirmExclusiveDefinitionAccess(d))
        d->definitionConfirmPending = 0;
}
