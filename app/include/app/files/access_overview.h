// The access privileges overview: groups, passwords, layouts and fields
// side by side, the rows linked to the driving row marked (0 not linked,
// 1 linked or accessible, 2 read only), marks changed by clicks and saved
// into the group lists.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/files/documents.h"
#include "app/files/group_lists.h"
#include "app/support/installed_services.h"

constexpr int16_t kAccessOverviewDialog = 26318;
// How the overview opens: nothing selected, a group or a password.
enum : int16_t { kOverviewNone = 0, kOverviewGroup = 1, kOverviewPassword = 2 };

// key: the group's or password's entry key (length-prefixed), none with
// kOverviewNone. flag: reserved (0).
void AccessOverviewDialog(DocumentRecord* document, int16_t mode, const uint8_t* key, int16_t flag);

// ---- The overview's lists and marks, apart from the dialog ----

// The four lists, in the dialog's order.
enum OverviewList : uint8_t {
    kGroupsList = 0,
    kPasswordsList = 1,
    kLayoutsList = 2,
    kFieldsList = 3
};
constexpr size_t kOverviewLists = 4;

struct AccessOverview {
    DocumentRecord* document = nullptr;
    // Per list: the rows' entry keys, their names and their marks.
    std::array<std::vector<EntryKey>, kOverviewLists> keys;
    std::array<std::vector<std::array<uint8_t, 32>>, kOverviewLists> names;
    std::array<std::vector<uint8_t>, kOverviewLists> marks;
    std::vector<bool> fullAccess;  // per password row
    int driving = -1;              // the driving list, -1 none
    int32_t drivingRow = -1;
    std::array<bool, kOverviewLists> changed{};
};

// The lists filled from the document's working file: groups by name,
// passwords by label, layouts in the layout order, fields in key order.
void LoadAccessOverview(DocumentRecord* document, AccessOverview* overview);
// The row drives: every mark computed again from the file, the changes
// forgotten.
void DriveAccessOverview(AccessOverview* overview, int list, int32_t row);
// Whether a row's mark may be changed with the present driving row.
bool OverviewMarkEditable(const AccessOverview& overview, int list, int32_t row);
// A row's new mark (0 to 2; 0 or 1 for groups and passwords): the list is
// changed, and the marks that follow from it computed again.
void SetOverviewMark(AccessOverview* overview, int list, int32_t row, uint8_t mark);
bool OverviewChanged(const AccessOverview& overview);
// The changed lists written into the group lists; the changes cleared.
void SaveAccessOverview(AccessOverview* overview);

// What the overview asks of the layout layer, which installs it.
class AccessOverviewServices {
  public:
    virtual ~AccessOverviewServices() = default;
    // The fields of the file itself that the layout shows.
    virtual std::vector<EntryKey> FieldsOnLayout(DocumentRecord* document,
                                                 const EntryKey& layout) = 0;
    // The layout access of the document's windows derived again.
    virtual void ApplyLayoutAccess(DocumentRecord* document, int16_t flag) = 0;
};
inline AccessOverviewServices* InstallAccessOverviewServices(AccessOverviewServices* services) {
    return InstalledServices<AccessOverviewServices>::Install(services);
}
