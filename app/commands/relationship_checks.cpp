// The checks a relationship passes before it is saved: its name, and its
// match fields.
#include <array>
#include <cstring>

#include "app/commands/define_relationships.h"
#include "app/files/documents.h"
#include "app/records/calc_services.h"
#include "app/records/field_definitions.h"
#include "app/records/field_names.h"
#include "app/records/find_requests.h"
#include "app/records/named_errors.h"
#include "app/records/named_objects.h"
#include "app/slots/key_paths.h"
#include "app/support/shell_strings.h"
#include "engine/field_defs.h"

namespace {

constexpr int16_t kBadName = 3150, kNameNotUnique = 3151, kNameNotToken = 3201;
constexpr int16_t kCannotIndex = 3207, kContainerMatch = 3210;

}  // namespace

// The first failing test decides the code, so the lookup by canonical name runs only for a name
// that passed the length, emptiness and colon tests. A match under ownKey is the relationship
// itself and no clash; with a null ownKey a match under whatever key counts as one.
bool CheckRelationshipName(DocumentRecord* d, const uint8_t* name, const uint8_t* ownKey) {
    std::array<uint8_t, 256> canonical{};
    PStrCopy(name, canonical.data());
    CanonicalizeName(canonical.data());
    // Searches the name as given, not its canonical form; name[0] is the length, so the text
    // starts at name + 1.
    const bool colon = std::memchr(name + 1, ':', name[0]) != nullptr;
    int16_t code = 0;
    std::array<uint8_t, 256> key{};
    if (name[0] > kNamedItemNameMax || canonical[0] == 0 || colon)
        code = kBadName;
    else if (FindObjectLevel(d->perUserFile, objects::kRelationship, canonical.data(),
                             key.data()) &&
             !(ownKey && SameKey(key.data(), ownKey)))
        code = kNameNotUnique;
    else if (Calc().CheckNameAsFormulaToken(d, name) != 0)
        code = kNameNotToken;
    ReportNamedError(d, nullptr, &code, name);
    return code == 0;
}

bool CheckMatchFields(DocumentRecord* d, const uint8_t* here, DocumentRecord* related,
                      const uint8_t* there) {
    FieldDefSummary field{};
    GetFieldDefinition(d, here, &field);
    int16_t code = 0;
    if (field.type == kFieldContainer) {
        code = kContainerMatch;
        ReportNamedError(d, nullptr, &code, here);
        // The report gets the code by address, so it is read again here instead of being taken as
        // still set.
        if (code != 0) return false;
    }
    // Without a related document only the container test applies. Any nonzero result of the index
    // build becomes the one code 3207, shown with the field's name as "::Name".
    if (related && BuildFieldIndex(related->workingFile, there, nullptr) != 0) {
        std::array<uint8_t, 256> name{}, shown{};
        GetFieldName(related, there, name.data());
        PStrCopyZ("::", shown.data());
        PStrAppend(shown.data(), name.data());
        code = kCannotIndex;
        ReportNamedError(d, nullptr, &code, shown.data());
    }
    return code == 0;
}
