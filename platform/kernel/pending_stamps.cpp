// The records of last-write times not yet put on files, by device and inode.
#include "kernel/pending_stamps.h"

#include <map>
#include <mutex>
#include <utility>

#include "kernel/file_info.h"

namespace plat {
namespace {

using Key = std::pair<dev_t, ino_t>;

struct Registry {
    std::mutex mu;
    std::map<Key, std::weak_ptr<PendingStamp>> records;
};

// Never destroyed: file objects may be closed while the process exits.
Registry& Records() {
    static Registry* registry = new Registry;
    return *registry;
}

}  // namespace

void PendingStamp::Apply(int fd) {
    if (pending.exchange(false, std::memory_order_acq_rel))
        StampWriteTime(fd, unixMillis.load(std::memory_order_relaxed));
}

std::shared_ptr<PendingStamp> PendingStampOf(const struct stat& st) {
    const Key key{st.st_dev, st.st_ino};
    Registry& r = Records();
    std::lock_guard lock(r.mu);
    std::weak_ptr<PendingStamp>& slot = r.records[key];
    if (auto record = slot.lock()) return record;
    // The last object's release removes the entry, unless a newer record
    // took its place meanwhile.
    std::shared_ptr<PendingStamp> record(new PendingStamp, [key](PendingStamp* p) {
        Registry& reg = Records();
        {
            std::lock_guard relock(reg.mu);
            auto it = reg.records.find(key);
            if (it != reg.records.end() && it->second.expired()) reg.records.erase(it);
        }
        delete p;
    });
    slot = record;
    return record;
}

struct timespec WriteTimeOf(const struct stat& st) {
    std::shared_ptr<PendingStamp> record;
    {
        Registry& r = Records();
        std::lock_guard lock(r.mu);
        auto it = r.records.find({st.st_dev, st.st_ino});
        if (it != r.records.end()) record = it->second.lock();
    }
    // Released outside the lock: the last release takes it to remove the entry.
    if (record && record->pending.load(std::memory_order_acquire))
        return TimespecFromMillis(record->unixMillis.load(std::memory_order_relaxed));
    return st.st_mtim;
}

}  // namespace plat
