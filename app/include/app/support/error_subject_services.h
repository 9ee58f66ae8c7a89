// What the error reporter asks of the layers above it about the field an
// error concerns (the reporter's error subject, error_state.h): its name,
// its relationship's name, and taking the user to it. The document window
// layer answers; it installs its answers at start-up.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/installed_services.h"

struct DocumentRecord;

class ErrorSubjectServices {
  public:
    virtual ~ErrorSubjectServices() = default;

    // The field's display name (its relationship's name and "::" before a
    // related field's); text: 256 bytes. field: a qualified field reference.
    virtual void FieldName(DocumentRecord* document, const uint8_t* field, uint8_t* text) = 0;
    // The name of the relationship the field is reached through (empty for
    // a field of the document itself).
    virtual void RelationshipName(DocumentRecord* document, const uint8_t* field,
                                  uint8_t* text) = 0;
    // Brings the current record into view and puts the insertion point
    // into the field.
    virtual void ShowField(DocumentRecord* document, const uint8_t* field) = 0;
};

inline ErrorSubjectServices& ErrorSubjects() {
    return InstalledServices<ErrorSubjectServices>::Get();
}
inline ErrorSubjectServices* InstallErrorSubjectServices(ErrorSubjectServices* services) {
    return InstalledServices<ErrorSubjectServices>::Install(services);
}
