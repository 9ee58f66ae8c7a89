// What opening a file asks of the calculations layer: the file's number,
// date and time formats loaded into the document (calc/document_formats.h),
// and its field dependency lists built when the file has none.
// The calculations layer installs its answer at start-up.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/installed_services.h"

struct DocumentRecord;

class FormatServices {
  public:
    virtual ~FormatServices() = default;

    // After the document's fields are set up; 0, or the code of a file that
    // has no format record and cannot be given one (the open goes on with
    // the system's formats).
    virtual int16_t LoadDocumentFormats(DocumentRecord* document, uint8_t openMode) = 0;
    // After the formats: a local, writable file whose dependency lists were
    // never completed has them rebuilt (calc/field_dependencies.h).
    virtual void CheckDependencyLists(DocumentRecord*) {}
    // Last: the fields that read today's date recomputed when the day
    // changed since they last were (a guest asks its host).
    virtual void CheckTodayFields(DocumentRecord*) {}
};

inline FormatServices& Formats() {
    return InstalledServices<FormatServices>::Get();
}
inline FormatServices* InstallFormatServices(FormatServices* services) {
    return InstalledServices<FormatServices>::Install(services);
}
