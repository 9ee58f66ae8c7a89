// Closing a database file.
#include "cache/cache.h"
#include "database/database_files.h"
#include "files/os_services.h"

namespace engine {

void CloseDatabase(FileRecord* file) {
    if (!(file->flags & kFileReadOnly)) {
        FlushFile(file);
        FlushFileRef(file->fileRef);
    }
    AbandonFile(file);
}

}  // namespace engine
