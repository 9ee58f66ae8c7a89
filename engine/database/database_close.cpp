// Closing a database file.
#include "cache/cache.h"
#include "cache/journal.h"
#include "database/database_files.h"

namespace engine {

void CloseDatabase(FileRecord* file) {
    if (!(file->flags & kFileReadOnly)) {
        FlushFile(file);
        CommitFile(file);
    }
    AbandonFile(file);
}

}  // namespace engine
