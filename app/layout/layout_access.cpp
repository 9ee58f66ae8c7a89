// The layout access of a document's window derived again after the group
// lists changed, and the fields a layout shows, for the access overview.
#include "app/layout/layout_access.h"

#include <algorithm>
#include <array>

#include "app/files/access_overview.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_objects.h"
#include "app/records/field_refs.h"

namespace {

class LayoutAccessServices final : public AccessOverviewServices {
  public:
    std::vector<EntryKey> FieldsOnLayout(DocumentRecord* d, const EntryKey& layout) override {
        std::vector<EntryKey> fields;
        KeyPath key;
        key.Add(std::span<const uint8_t>(layout.data() + 1, layout[0]));
        LayoutObjectScan scan;
        if (!key.ok() || !BeginLayoutObjectScan(d, key.data(), &scan)) return fields;
        std::array<uint8_t, kFieldRefRoom> ref{};
        std::array<uint8_t, kFieldRefRoom> relation{};
        int16_t index = -1;
        while (NextLayoutObject(&scan, ref.data(), &index)) {
            uint16_t repetition = 1;
            SplitFieldRef(ref.data(), relation.data(), &repetition);
            if (relation[0] != 0) continue;  // a related file's field
            const EntryKey field = EntryFromReturnedKey(ref.data());
            if (field[0] != 0 && std::none_of(fields.begin(), fields.end(), [&](const EntryKey& f) {
                    return SameEntry(f, field);
                }))
                fields.push_back(field);
        }
        EndLayoutObjectScan(&scan);
        return fields;
    }
    void ApplyLayoutAccess(DocumentRecord* d, int16_t flag) override {
        ::ApplyLayoutAccess(d, flag);
    }
};

LayoutAccessServices g_layoutAccess;

}  // namespace

void ApplyLayoutAccess(DocumentRecord* d, int16_t) {
    // One window per open file: its current layout's flag.
    if (d) RefreshLayoutAccess(d, 0);
}

void InstallLayoutAccessServices() {
    InstallAccessOverviewServices(&g_layoutAccess);
}
