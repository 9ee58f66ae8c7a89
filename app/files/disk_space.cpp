// Free and used space of a local folder's drive, in 64-bit bytes (cluster
// counts multiplied in 32 bits wrap on volumes above 4 GB).
#include <cstring>
#include <string>

#include "app/files/temp_folder.h"
#include "win/volumes.h"

bool GetDiskSpace(uint64_t* freeBytes, uint64_t* usedBytes, uint8_t* rootName,
                  const FileSpec* spec) {
    if (FileSpecKind(spec) != kFileSpecLocal) return false;
    const std::string_view folder = FileSpecFolder(spec);
    const size_t cut = folder.find('\\');
    if (cut == std::string_view::npos || cut >= 255) return false;
    const std::string root(folder.substr(0, cut + 1));
    ULARGE_INTEGER total{}, free{};
    if (!GetDiskFreeSpaceExA(root.c_str(), nullptr, &total, &free)) return false;
    *freeBytes = free.QuadPart;
    *usedBytes = total.QuadPart - free.QuadPart;
    rootName[0] = uint8_t(root.size());
    std::memcpy(rootName + 1, root.data(), root.size());
    return true;
}
