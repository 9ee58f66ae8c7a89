// A value list stored as the Define Value Lists dialog stores one: a named
// object of kind 5 with its definition ("VDEF", flags big-endian; all zeros
// for custom values) and its values ("LIST", lines ended by returns).
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "app/records/flavor_lists.h"
#include "app/records/named_objects.h"
#include "app/records/value_lists.h"
#include "app/support/memory_calls.h"

namespace valuelisttest {

// The new list's object key; definition: the "VDEF" bytes as stored.
inline std::array<uint8_t, objects::kNameRoom> SaveValueList(DocumentRecord* d,
                                                             const std::string& definition,
                                                             const std::string& lines) {
    FlavorList list;
    ClearFlavorList(&list);
    const std::pair<uint32_t, std::string> flavors[] = {{FourChars("VDEF"), definition},
                                                        {FourChars("LIST"), lines}};
    for (const auto& [type, data] : flavors) {
        Handle h = NewHandle(uint32_t(data.size()));
        std::memcpy(*h, data.data(), data.size());
        AddScrapFlavor(&list, type, reinterpret_cast<uintptr_t>(h), kFlavorHandle);
    }
    PrepareFlavorList(&list);
    FlavorList memory = list;
    std::array<uint8_t, objects::kNameRoom> key{};
    SaveNamedObject(d, objects::kValueList, key.data(), &list, true, true);
    DisposeFlavorList(&memory);
    return key;
}

inline std::array<uint8_t, objects::kNameRoom> SaveCustomValueList(DocumentRecord* d,
                                                                   const std::string& lines) {
    return SaveValueList(d, std::string(kValueListDefinitionSize, '\0'), lines);
}

}  // namespace valuelisttest
