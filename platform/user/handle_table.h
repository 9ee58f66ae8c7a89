// A table of records behind made-up handles (internal to the platform
// layer): menus and accelerator tables. Guarded by the window table's lock.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace plat::user {

template <typename Handle, typename Record>
struct HandleTable {
    std::map<Handle, Record> records;
    uintptr_t next;  // handles step by 4 and are never reused

    Handle Add(Record r) {
        auto h = reinterpret_cast<Handle>(next);
        next += 4;
        records.emplace(h, std::move(r));
        return h;
    }
    Record* Find(Handle h) {
        auto it = records.find(h);
        return it == records.end() ? nullptr : &it->second;
    }
};

}  // namespace plat::user
