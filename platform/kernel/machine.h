// The machine a process belongs to (internal to the platform layer): every
// process using the same C: root shares its named objects and its top-level
// windows; two C: roots are two machines.
//
// What the machine shares lives in <C: root>/WINDOWS/OBJECTS. Liveness is
// kept by flocks, which the system lets go when their process ends however
// it ends (a crash, kill -9), so nothing a dead process held stays behind.
// Changes to the folder's contents are made under the machine's lock.
#pragma once

#include <string>

#include "win/types.h"

namespace plat {

// The machine's folder (Linux path), made when missing; "" when it cannot be.
std::string MachineFolder();

// A held flock on a file of the machine's folder (created when missing),
// taken on a descriptor of its own, so that threads of one process exclude
// each other as processes do.
class MachineLock {
  public:
    // The lock file `name` in the machine's folder; exclusive or shared.
    explicit MachineLock(const char* name = "OBJECTS.LCK", bool exclusive = true);
    ~MachineLock();
    MachineLock(const MachineLock&) = delete;
    MachineLock& operator=(const MachineLock&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// Whether some process holds a flock on the file (which a process keeps for
// as long as the object it stands for lives in it).
bool HeldByAProcess(int fd);

// A 64-bit hash of a name (FNV-1a), for file names of the machine's folder.
uint64_t NameHash(const std::string& name);

}  // namespace plat
