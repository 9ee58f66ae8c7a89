// The preview pass: the found set laid out into pages of band entries.
#include "app/layout/preview_pass.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/calc/summary_fields.h"
#include "app/files/documents.h"
#include "app/files/host_locks.h"
#include "app/layout/layout_parts.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/set_walks.h"
#include "app/slots/big_endian.h"
#include "app/slots/work_slot.h"
#include "toolbox/datetime.h"
#include "win/gdi_device_contexts.h"
#include "win/gdi_printing.h"
#include "win/profile.h"

namespace {

constexpr int16_t kPointsPerInch = 72;
// Letter, half an inch all round: what a page is without a printer.
constexpr PrinterPage kLetterPage{Rect{-36, -36, 576, 756}, 540, 720};

// Where the next composition starts: the next record (1-based) and the
// next of its bands (0 its first), the last page stored, and whether the
// leading and trailing grand summaries are placed.
struct ComposerState {
    int32_t nextRecord = 1;
    int32_t page = 0;
    uint8_t leadingPlaced = 0;
    uint8_t trailingPlaced = 0;
    int16_t band = 0;
};
constexpr size_t kStateBytes = 12;

ComposerState LoadState(DocumentRecord* d) {
    ComposerState s;
    WorkSlot store;
    std::array<uint8_t, kStateBytes> b{};
    if (!SlotFindLevel(d->scratchFile, PageStorePath().data(), store.slot) ||
        !SlotGetFixed(store.slot, ComposerStateKey().data(), b))
        return s;
    s.nextRecord = std::max(Stored32(&b[0]), int32_t(1));
    s.page = std::max(Stored32(&b[4]), int32_t(0));
    s.leadingPlaced = b[8];
    s.trailingPlaced = b[9];
    s.band = std::max(int16_t(Stored16(&b[10])), int16_t(0));
    return s;
}

void SaveState(DocumentRecord* d, const ComposerState& s) {
    WorkSlot store;
    SlotOpenLevel(d->scratchFile, PageStorePath().data(), store.slot);
    std::array<uint8_t, kStateBytes> b{};
    Store32(&b[0], s.nextRecord);
    Store32(&b[4], s.page);
    b[8] = s.leadingPlaced;
    b[9] = s.trailingPlaced;
    Store16(&b[10], uint16_t(s.band));
    (void)SlotPutSized(store.slot, ComposerStateKey().data(), b);
}

const LayoutPartEntry* PartsOf(const DocumentRecord* d) {
    return d->layoutParts ? reinterpret_cast<const LayoutPartEntry*>(*d->layoutParts) : nullptr;
}

int16_t HeightOf(const DocumentRecord* d, int16_t part) {
    return part >= 0 ? std::max<int16_t>(PartsOf(d)[part].height, 0) : int16_t(0);
}

// A sub-summary that prints: its part and the sort level of its break
// field (1 the first sort field).
struct SubSummary {
    int16_t part = -1;
    int16_t level = 0;
};

// The parts a page is made of (-1: none); the sub-summaries in layout
// order, only those whose break field sorts the found set.
struct PageParts {
    int16_t titleHeader = -1, header = -1, leading = -1, body = -1, trailing = -1, footer = -1,
            titleFooter = -1;
    std::vector<SubSummary> leadingSubs, trailingSubs;
};

PageParts FindPageParts(DocumentRecord* d) {
    PageParts p;
    p.titleHeader = FindPartOfKind(d, kPartTitleHeader);
    p.header = FindPartOfKind(d, kPartHeader);
    p.leading = FindPartOfKind(d, kPartLeadingGrandSummary);
    p.body = FindPartOfKind(d, kPartBody);
    p.trailing = FindPartOfKind(d, kPartTrailingGrandSummary);
    p.footer = FindPartOfKind(d, kPartFooter);
    p.titleFooter = FindPartOfKind(d, kPartTitleFooter);
    const LayoutPartEntry* parts = PartsOf(d);
    for (int16_t i = 0; i < d->layoutPartCount; ++i) {
        const uint8_t kind = parts[i].kind;
        if ((kind != kPartLeadingSubSummary && kind != kPartTrailingSubSummary) ||
            (PartOfEntry(parts[i]).options & kPartDeletedForUndo))
            continue;
        int16_t level = 0;
        if (!ComputeBreakLevels(d, i, &level) || level <= 0) continue;
        (kind == kPartLeadingSubSummary ? p.leadingSubs : p.trailingSubs).push_back({i, level});
    }
    return p;
}

// One page being filled: its entries go to the store as they are placed.
class PageFiller {
  public:
    PageFiller(DocumentRecord* d, int32_t page, int32_t startRecord)
        : d_(d), page_(page), startRecord_(startRecord) {}

    bool Place(int16_t part, int32_t y, const uint8_t* key, int32_t record, int16_t level = 0) {
        PageEntry e;
        e.part = part;
        e.sortLevel = level;
        if (key)
            std::copy_n(key, std::min<size_t>(key[0], kPageEntryKeyRoom - 1) + 1,
                        e.recordKey.begin());
        const int16_t height = HeightOf(d_, part);
        e.position = int16_t(y);
        e.pageStartRecord = startRecord_;
        e.recordNumber = record;
        e.band = Rect{0, int16_t(y), d_->printableWidth, int16_t(y + height)};
        e.bandHeight = height;
        e.bandTop = int16_t(y);
        return PreviewPages().StorePageEntry(d_, page_, ++entries_, EncodePageEntry(e));
    }

  private:
    DocumentRecord* d_;
    int32_t page_;
    int32_t startRecord_;
    uint16_t entries_ = 0;
};

// The found set's records in order, from a starting record, with the
// sort level at which each one starts a group.
class RecordWalk {
  public:
    explicit RecordWalk(RelationInstance* source) {
        if (source) (void)CopyRelationInstance(source, &walker_);
    }
    ~RecordWalk() {
        if (walking_) EndRelationWalk(walker_);
        if (walker_) CloseRelationInstance(&walker_);
    }
    RecordWalk(const RecordWalk&) = delete;
    RecordWalk& operator=(const RecordWalk&) = delete;

    // Record n (n, n + 1, ... in turn; the last two are kept): its key and
    // the shallowest sort level whose group changes between record n - 1
    // and n (1 for the first record: every group starts). False past the
    // set.
    bool Fetch(int32_t n, const uint8_t** key, int16_t* depth) {
        for (Fetched& f : kept_)
            if (f.n == n) {
                *key = f.key;
                *depth = f.depth;
                return true;
            }
        Fetched& f = kept_[next_];
        next_ ^= 1;
        f.n = 0;
        if (!Step(n)) return false;
        f.n = n;
        CopyCurrentRecordKey(walker_, f.key);
        f.depth = n == 1 ? int16_t(1) : int16_t(RelationScanState(walker_));
        *key = f.key;
        *depth = f.depth;
        return true;
    }

  private:
    bool Step(int32_t n) {
        if (!walker_) return false;
        if (!walking_ || n != at_ + 1) {
            if (walking_) EndRelationWalk(walker_);
            walking_ = false;
            if (!GotoRelatedRecord(walker_, n) || !HasCurrentRecord(walker_)) return false;
            walking_ = BeginRelationWalk(walker_, 0, &walk_);
        } else if (!StepRelationWalk(walker_, 1)) {
            return false;
        }
        at_ = n;
        return true;
    }

    struct Fetched {
        int32_t n = 0;
        int16_t depth = 0;
        uint8_t key[kPageEntryKeyRoom * 2] = {};
    };
    RelationInstance* walker_ = nullptr;
    WalkPosition walk_;
    bool walking_ = false;
    int32_t at_ = 0;
    Fetched kept_[2];
    int next_ = 0;
};

// One band of a record: the part and the sort level it summarizes (0 for
// the body).
struct Band {
    int16_t part = -1;
    int16_t level = 0;
};

// The bands record n prints: the leading sub-summaries of the groups it
// starts, its body, the trailing sub-summaries of the groups it ends (the
// last record ends every group).
class RecordBands {
  public:
    RecordBands(const PageParts& parts, RecordWalk& walk, int32_t count)
        : parts_(parts), walk_(walk), count_(count) {}

    // False when the set ends before n.
    bool Of(int32_t n) {
        if (n == n_) return true;
        n_ = 0;
        bands_.clear();
        const uint8_t* key = nullptr;
        int16_t starts = 0;
        if (!walk_.Fetch(n, &key, &starts)) return false;
        // The key may move when the next record is fetched: keep a copy.
        std::copy_n(key, std::min<size_t>(key[0], sizeof own_ - 1) + 1, own_);
        for (const SubSummary& s : parts_.leadingSubs)
            if (starts <= s.level) bands_.push_back({s.part, s.level});
        bands_.push_back({parts_.body, 0});
        if (!parts_.trailingSubs.empty()) {
            const uint8_t* next = nullptr;
            int16_t ends = 1;
            if (n < count_ && !walk_.Fetch(n + 1, &next, &ends)) ends = 1;
            for (const SubSummary& s : parts_.trailingSubs)
                if (ends <= s.level) bands_.push_back({s.part, s.level});
        }
        n_ = n;
        return true;
    }
    const std::vector<Band>& bands() const { return bands_; }
    const uint8_t* key() const { return own_; }

  private:
    const PageParts& parts_;
    RecordWalk& walk_;
    int32_t count_;
    int32_t n_ = 0;
    uint8_t own_[kPageEntryKeyRoom * 2] = {};
    std::vector<Band> bands_;
};

int16_t Points(int device, int dpi) {
    return int16_t(dpi > 0 ? int64_t(device) * kPointsPerInch / dpi : 0);
}

}  // namespace

PrinterPage DefaultPrinterPage() {
    char setting[256] = "";
    GetProfileStringA("windows", "device", "", setting, sizeof setting);
    const std::string s = setting;
    const size_t a = s.find(','), b = a == s.npos ? s.npos : s.find(',', a + 1);
    if (b == s.npos) return kLetterPage;
    const std::string device = s.substr(0, a), driver = s.substr(a + 1, b - a - 1),
                      port = s.substr(s.find_first_not_of(' ', b + 1) == s.npos
                                          ? b + 1
                                          : s.find_first_not_of(' ', b + 1));
    HDC ic = CreateICA(driver.c_str(), device.c_str(), port.c_str(), nullptr);
    if (!ic) return kLetterPage;
    const int dpi = GetDeviceCaps(ic, LOGPIXELSY);
    PrinterPage p;
    const int16_t left = Points(GetDeviceCaps(ic, PHYSICALOFFSETX), dpi);
    const int16_t top = Points(GetDeviceCaps(ic, PHYSICALOFFSETY), dpi);
    p.paper = Rect{int16_t(-left), int16_t(-top),
                   int16_t(Points(GetDeviceCaps(ic, PHYSICALWIDTH), dpi) - left),
                   int16_t(Points(GetDeviceCaps(ic, PHYSICALHEIGHT), dpi) - top)};
    p.printableWidth = Points(GetDeviceCaps(ic, HORZRES), dpi);
    p.printableHeight = Points(GetDeviceCaps(ic, VERTRES), dpi);
    DeleteDC(ic);
    if (p.printableWidth <= 0 || p.printableHeight <= 0) return kLetterPage;
    return p;
}

void RefreshPageGeometry(DocumentRecord* d) {
    if (d->printableHeight > 0 && d->printableWidth > 0) return;
    const PrinterPage p = DefaultPrinterPage();
    d->pageRect = p.paper;
    d->printableWidth = p.printableWidth;
    d->printableHeight = p.printableHeight;
}

int32_t PrintableBandHeight(const DocumentRecord* d) {
    if (d->viewOptions & kViewOptionFixedMargins)
        return std::max(
            d->pageRect.bottom - d->pageRect.top - d->fixedMargins[1] - d->fixedMargins[3], 0);
    return std::max<int32_t>(d->printableHeight, 0);
}

void PrintDocument(DocumentRecord* d, int16_t mode, uint32_t sliceTicks) {
    if (mode != kPrintModePreview || !d || (d->pageStateFlags & kPageStateCounted)) return;
    // Another participant's change cannot come between a page's bands.
    const FileLockScope lock(d);
    RefreshPageGeometry(d);
    if (!d->layoutParts) LoadPartList(d);
    PreviewPageServices& pages = PreviewPages();
    RelationInstance* source = d->mainInstance ? d->mainInstance : d->currentInstance;
    const int32_t count = source ? CountRelatedRecords(source) : 0;
    const PageParts parts = FindPageParts(d);
    if (count <= 0 || parts.body < 0 || !d->layoutParts) {
        d->previewPages = 0;
        d->pageStateFlags |= kPageStateCounted;
        pages.PageCountChanged(d);
        return;
    }
    ComposerState s = LoadState(d);
    const int32_t height = PrintableBandHeight(d);
    const uint32_t start = TickCount();
    const int32_t wanted = std::max(d->currentPage, s.page + 1);
    RecordWalk walk(source);
    RecordBands record(parts, walk, count);
    bool done = false;
    while (!done && s.page < wanted) {
        if (!pages.PassMayContinue()) break;
        if (sliceTicks && TickCount() - start >= sliceTicks) break;
        const int32_t page = s.page + 1;
        PageFiller filler(d, page, std::min(s.nextRecord, count));
        const int16_t header =
            page == 1 && parts.titleHeader >= 0 ? parts.titleHeader : parts.header;
        const int16_t footer =
            page == 1 && parts.titleFooter >= 0 ? parts.titleFooter : parts.footer;
        const int32_t foot = height - HeightOf(d, footer);
        bool ok = true;
        int32_t y = 0;
        // Bands without a record of their own carry the page's first
        // record (the last one on a page after the set ended), as the
        // page's start does.
        const int32_t shown = std::min(s.nextRecord, count);
        if (header >= 0) {
            ok = filler.Place(header, y, nullptr, shown);
            y += HeightOf(d, header);
        }
        if (ok && !s.leadingPlaced && parts.leading >= 0) {
            ok = filler.Place(parts.leading, y, nullptr, shown);
            y += HeightOf(d, parts.leading);
        }
        s.leadingPlaced = 1;
        // The records' bands while they fit above the footer; the first
        // on a page goes there whatever its height.
        bool placed = false;
        int32_t last = shown;
        while (ok && s.nextRecord <= count) {
            if (!record.Of(s.nextRecord)) {
                // The set ended early (records went away): the pages end here.
                s.nextRecord = count + 1;
                s.band = 0;
                break;
            }
            const std::vector<Band>& bands = record.bands();
            const Band band = bands[size_t(std::min<int16_t>(s.band, int16_t(bands.size() - 1)))];
            const int16_t h = HeightOf(d, band.part);
            if (placed && y + h > foot) break;
            ok = filler.Place(band.part, y, record.key(), s.nextRecord, band.level);
            y += h;
            placed = true;
            last = s.nextRecord;
            if (size_t(++s.band) >= bands.size()) {
                s.band = 0;
                ++s.nextRecord;
            }
        }
        if (ok && s.nextRecord > count && !s.trailingPlaced) {
            const int16_t trailing = HeightOf(d, parts.trailing);
            if (parts.trailing < 0) {
                s.trailingPlaced = 1;
            } else if (y + trailing <= foot || !placed) {
                ok = filler.Place(parts.trailing, y, nullptr, count);
                s.trailingPlaced = 1;
            }
        }
        if (ok && footer >= 0) ok = filler.Place(footer, foot, nullptr, last);
        if (!ok) break;
        s.page = page;
        done = s.nextRecord > count && s.trailingPlaced;
        if (page % 5 == 0) pages.PageCountChanged(d);
    }
    SaveState(d, s);
    if (done) d->pageStateFlags |= kPageStateCounted;
    pages.PageCountChanged(d);
}
