// The default page set-up record of a new file.
#include "app/layout/page_setup_records.h"

#include "app/slots/big_endian.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/work_slot.h"
#include "engine/key_path.h"

using namespace catalog;

namespace {

// Print options (offsets of the stored record).
constexpr size_t kChoiceAt = 4, kBlankStyleAt = 5, kFirstPageAt = 12, kLastPageAt = 14,
                 kCopiesAt = 16, kScaleAt = 18, kPortraitAt = 20, kAllPagesAt = 21, kCollateAt = 23;
constexpr uint8_t kRecordsBrowsed = 1, kAsFormatted = 1;
constexpr uint16_t kLastPage = 9999, kFullScale = 100;
// The header's printable page (points), after its flag byte.
constexpr size_t kPageRectAt = 1;
// Points: 7.5 by 10 inches, which is US Letter (612 by 792) less 36 points on each side.
constexpr int16_t kPrintableWidth = 540, kPrintableHeight = 720;
// The device mode's orientation and copies (16-bit, little-endian).
constexpr size_t kOrientationAt = 44, kDeviceCopiesAt = 54;
constexpr uint16_t kPortrait = 1;

// Low byte first whatever the machine's own order: 540 is stored as 0x1C, 0x02.
void PutLittle16(uint8_t* at, uint16_t v) {
    at[0] = uint8_t(v), at[1] = uint8_t(v >> 8);
}

}  // namespace

std::array<uint8_t, kPrintOptionsBytes> DefaultPrintOptionsBytes() {
    // Options not set below stay zero. The 16-bit ones are stored high byte first, so 9999 becomes
    // 0x27, 0x0F.
    std::array<uint8_t, kPrintOptionsBytes> b{};
    b[kChoiceAt] = kRecordsBrowsed;
    b[kBlankStyleAt] = kAsFormatted;
    Store16(&b[kFirstPageAt], 1);
    Store16(&b[kLastPageAt], kLastPage);
    Store16(&b[kCopiesAt], 1);
    Store16(&b[kScaleAt], kFullScale);
    b[kPortraitAt] = 1;
    b[kAllPagesAt] = 1;
    b[kCollateAt] = 1;
    return b;
}

// Header and device mode share one array, and both use little-endian words, unlike the print
// options. The flag byte, left and top keep their initial zeros.
std::array<uint8_t, kPageHeaderBytes + kDeviceModeBytes> DefaultPageDeviceBytes() {
    std::array<uint8_t, kPageHeaderBytes + kDeviceModeBytes> b{};
    // Left 0, top 0, right, bottom.
    PutLittle16(&b[kPageRectAt + 4], uint16_t(kPrintableWidth));
    // The rectangle's fourth word, at bytes 7 and 8 because the flag byte comes before it.
    PutLittle16(&b[kPageRectAt + 6], uint16_t(kPrintableHeight));
    // The device mode's offsets count from its own start, behind the header.
    uint8_t* device = &b[kPageHeaderBytes];
    PutLittle16(device + kOrientationAt, kPortrait);
    PutLittle16(device + kDeviceCopiesAt, 1);
    return b;
}

void StoreDefaultPageSetup(slots::Slot file) {
    WorkSlot level;
    // The level has to exist before the two records, since both are put into it through
    // level.slot.
    SlotCreateLevel(file, KeyPath{top::kDocument, document::kPageSetup}.data(), level.slot);
    (void)SlotPutSized(level.slot, KeyPath{page_setup::kOptions}.data(),
                       DefaultPrintOptionsBytes());
    (void)SlotPutSized(level.slot, KeyPath{page_setup::kDevice}.data(), DefaultPageDeviceBytes());
}
