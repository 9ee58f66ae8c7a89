// The host's check of a guest's requests: the path a request reaches, the
// area it lies in, and one table of what each area needs.
#include "app/files/host_checks.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/files/access_privileges.h"
#include "app/files/documents.h"
#include "app/files/field_indexes.h"
#include "app/files/files_state.h"
#include "app/files/privileges.h"
#include "app/files/sharing.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/work_slot.h"
#include "engine/key_path.h"
#include "slots/slot_internal.h"
#include "win/debug.h"

namespace sharing {

namespace {

namespace top = catalog::top;
namespace pv = catalog::privileges;
using slots::Slot;
using slots::internal::Word;

constexpr uint16_t kEdit = kPrivilegeEdit;
constexpr uint16_t kDesignLayouts = kPrivilegeDesignLayouts;
constexpr uint16_t kWholeFile = kPrivilegeFullAccess;
constexpr uint16_t kCreate = kPrivilegeCreate;
constexpr uint16_t kDelete = kPrivilegeDelete;
constexpr uint16_t kEditScripts = 0x0080;
constexpr uint16_t kValueListDesign = kPrivilegeDesign;
// A need no privilege meets.
constexpr uint16_t kNever = 0xFFFF;

enum class Area : uint8_t {
    kPrivileges,    // {23}, but for the two below
    kGroupNames,    // {23}{14}{5}
    kOwnGroupList,  // {23}{5}{5}{the link's entry}{14}
    kRecords,       // {5}, {13}, {1}, {2}{3}
    kLayouts,       // {4}
    kScripts,       // {17}
    kValueLists,    // {33}
    kDefinitions,   // fields, relationships, dependency lists, other definitions
    kObjects,       // pictures and container data, file references, fonts
    kOwnMatches,    // {18}{the link's own temporary level}
    kOther,
    kCount,
};

// What an area needs to be read and written: any one of the bits (0: none).
struct AreaRule {
    uint16_t read;
    uint16_t write;
};
constexpr std::array<AreaRule, size_t(Area::kCount)> kAreaRules = [] {
    std::array<AreaRule, size_t(Area::kCount)> t{};
    t[size_t(Area::kPrivileges)] = {kWholeFile, kWholeFile};
    t[size_t(Area::kGroupNames)] = {0, kWholeFile};
    t[size_t(Area::kOwnGroupList)] = {0, kWholeFile};
    t[size_t(Area::kRecords)] = {0, kEdit};  // or a record the link made
    t[size_t(Area::kLayouts)] = {0, kDesignLayouts};
    t[size_t(Area::kScripts)] = {0, kEditScripts};
    t[size_t(Area::kValueLists)] = {0, kValueListDesign};
    t[size_t(Area::kDefinitions)] = {0, kWholeFile};
    t[size_t(Area::kObjects)] = {0, kEdit | kDesignLayouts};
    t[size_t(Area::kOwnMatches)] = {0, 0};
    t[size_t(Area::kOther)] = {0, kNever};
    return t;
}();

// The definitions' top-level keys (beside the areas named above).
constexpr std::array<uint8_t, 15> kDefinitionKeys = {
    top::kDocument,    top::kFields,         top::kFindRequests, top::kFoundSet,
    top::kSortedOrder, top::kSummaryResults, top::kSortOrder,    top::kImportOrder,
    top::kExportOrder, top::kDependencies,   top::kRecordChecks, top::kPreferences,
    top::kColumnCache, top::kRelationships,  top::kTodayStamp};

// What a request does with the path it names.
enum class Use : uint8_t {
    kNone,    // names no data: runs
    kRead,    // reads the key's value or existence
    kStep,    // steps through the slot's level
    kWrite,   // writes or deletes the key
    kPack,    // packs the key's level
    kLock,    // a lock on the path at 6
    kNeeds,   // needs the code's bits, whatever it names
    kNewId,   // request 30
    kIndex,   // request 43
    kFind,    // request 4
    kNotice,  // request 53
    kRemove,  // request 10: a record's whole level needs delete
};

struct CodeRule {
    Use use = Use::kNone;
    uint8_t keyAt = 0;   // where its key lies
    uint16_t needs = 0;  // kNeeds: any one of these bits
};
constexpr size_t kCodes = 58;
constexpr std::array<CodeRule, kCodes> kCodeRules = [] {
    std::array<CodeRule, kCodes> t{};
    t[4] = {Use::kFind, 6, 0};
    t[8] = {Use::kRead, 4, 0};
    t[9] = {Use::kWrite, 6, 0};
    t[10] = {Use::kRemove, 4, 0};
    t[11] = t[12] = {Use::kStep, 0, 0};
    t[14] = {Use::kWrite, 6, 0};
    t[16] = {Use::kRead, 4, 0};
    t[17] = {Use::kWrite, 4, 0};
    t[18] = t[19] = {Use::kStep, 0, 0};
    t[24] = {Use::kPack, 4, 0};
    t[26] = {Use::kWrite, 4, 0};
    t[28] = t[33] = t[35] = {Use::kLock, 6, 0};
    t[30] = {Use::kNewId, 6, 0};
    t[31] = {Use::kNeeds, 0, kDesignLayouts};
    t[39] = {Use::kNeeds, 0, kEditScripts};
    t[42] = {Use::kNeeds, 0, kCreate | kEdit};
    t[43] = {Use::kIndex, 4, 0};
    t[44] = t[46] = {Use::kNeeds, 0, kDelete};
    t[53] = {Use::kNotice, 0, 0};
    return t;
}();

// The kinds of notice a guest's program sends through request 53: record
// changes and named objects. The host's own kinds (a close request, a
// message) would show the guest's text as the host's.
constexpr bool GuestNoticeKind(uint8_t kind) {
    return (kind >= kNoticeRecordCreated && kind <= kNoticeDeleteEnded) ||
           kind == kNoticeNamedObjectChanged;
}

// The segments of a path, viewed where their bytes lie: the slot's level
// path is held here, a key's bytes must outlive the view. Nothing is
// allocated: every request of a limited link is read through one.
class Segments {
  public:
    Segments() = default;
    Segments(const Segments&) = delete;
    Segments& operator=(const Segments&) = delete;
    // Appends the segments of a length-prefixed path (an empty one ends it).
    void Add(const uint8_t* path) {
        for (size_t at = 1; at < 1u + path[0] && n_ < views_.size();) {
            const uint8_t n = path[at];
            if (n == 0 || at + 1u + n > 1u + path[0]) break;
            views_[n_++] = std::string_view(reinterpret_cast<const char*>(path + at + 1), n);
            at += 1u + n;
        }
    }
    // The slot's level, then the key (none: the level itself).
    void Reach(Slot slot, const uint8_t* key) {
        n_ = 0;
        if (SlotLevelPath(slot, level_.data())) Add(level_.data());
        if (key) Add(key);
    }
    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    std::string_view operator[](size_t i) const { return views_[i]; }
    std::string_view front() const { return views_[0]; }
    std::string_view back() const { return views_[n_ - 1]; }

  private:
    std::array<uint8_t, 256> level_;  // written before it is read
    std::array<std::string_view, 128> views_{};
    size_t n_ = 0;
};

bool Is(std::string_view segment, uint8_t id) {
    return segment.size() == 1 && uint8_t(segment[0]) == id;
}

std::string_view EntryKeyOf(const HostParticipantRecord& link) {
    return std::string_view(reinterpret_cast<const char*>(link.entryKey.data() + 1),
                            link.entryKey[0]);
}

// The link's own match results: {18} and its temporary level's key.
bool OwnMatches(const HostParticipantRecord& link, std::string_view key) {
    const KeyPath temporary = TemporaryLevelKey(link.connection);
    Segments s;
    s.Add(temporary.data());
    return s.size() > 1 && s[1] == key;
}

// A path and what lies on it: its area, and for the records' area the
// record and the field it names (empty when it names none).
struct Place {
    Area area = Area::kOther;
    std::string_view record;
    std::string_view field;
};

Place PlaceOf(const HostParticipantRecord& link, const Segments& s) {
    Place p;
    if (s.empty()) return p;
    const auto at = [&](size_t i) { return i < s.size() ? s[i] : std::string_view(); };
    const std::string_view first = s[0];
    if (Is(first, top::kPrivileges)) {
        const bool groups = s.size() >= 3 && Is(s[1], pv::kGroups) && Is(s[2], pv::kEntries);
        const bool own = s.size() >= 5 && Is(s[1], pv::kPasswords) && Is(s[2], pv::kEntries) &&
                         s[3] == EntryKeyOf(link) && Is(s[4], pv::kGroupList);
        p.area = groups ? Area::kGroupNames : own ? Area::kOwnGroupList : Area::kPrivileges;
    } else if (Is(first, top::kRecords)) {
        p = {Area::kRecords, at(1), at(2)};
    } else if (Is(first, top::kAllRecords)) {
        p = {Area::kRecords, at(1), {}};
    } else if (Is(first, top::kIndexes)) {
        p = {Area::kRecords, at(3), at(1)};
    } else if (Is(first, top::kDocument) && s.size() >= 2 &&
               Is(s[1], catalog::document::kSavedValues)) {
        p = {Area::kRecords, at(2), at(3)};
    } else if (Is(first, top::kLayouts)) {
        p.area = Area::kLayouts;
    } else if (Is(first, top::kScripts)) {
        p.area = Area::kScripts;
    } else if (Is(first, top::kValueLists)) {
        p.area = Area::kValueLists;
    } else if (Is(first, top::kPictures) || Is(first, top::kFileReferences) ||
               Is(first, top::kFonts)) {
        p.area = Area::kObjects;
    } else if (Is(first, top::kGuestMatches)) {
        p.area = s.size() == 1 || OwnMatches(link, s[1]) ? Area::kOwnMatches : Area::kOther;
    } else {
        for (const uint8_t k : kDefinitionKeys)
            if (Is(first, k)) p.area = Area::kDefinitions;
    }
    return p;
}

bool Has(const HostParticipantRecord& link, uint16_t needs) {
    return needs == 0 || (needs != kNever && (link.privilegeBits & needs) != 0);
}

bool Hidden(const HostParticipantRecord& link, const Place& p) {
    return p.area == Area::kRecords && !p.field.empty() && link.hiddenFields.contains(p.field);
}

// A path read: allowed unless its area needs what the link lacks or it
// lies in a hidden field. The levels on the way to the two {23} places a
// guest reads may be entered and asked for.
bool MayRead(const HostParticipantRecord& link, const Segments& s, bool existenceOnly) {
    const Place p = PlaceOf(link, s);
    if (Hidden(link, p)) return false;
    if (Has(link, kAreaRules[size_t(p.area)].read)) return true;
    if (!existenceOnly || p.area != Area::kPrivileges) return false;
    // {23}, {23}{14}, {23}{5}, {23}{5}{5}, {23}{5}{5}{entry}.
    const std::string_view entry = EntryKeyOf(link);
    static constexpr uint8_t kGroupsWay[] = {pv::kGroups, pv::kEntries};
    static constexpr uint8_t kEntryWay[] = {pv::kPasswords, pv::kEntries};
    bool groups = true, own = true;
    for (size_t i = 1; i < s.size(); ++i) {
        groups = groups && i <= 2 && Is(s[i], kGroupsWay[i - 1]);
        own = own && (i <= 2 ? Is(s[i], kEntryWay[i - 1]) : i == 3 && s[i] == entry);
    }
    return groups || own;
}

bool MayWrite(const HostParticipantRecord& link, const Segments& s) {
    const Place p = PlaceOf(link, s);
    if (p.area == Area::kRecords) {
        if (!p.field.empty() &&
            (link.hiddenFields.contains(p.field) || link.readOnlyFields.contains(p.field)))
            return false;
        return Has(link, kEdit) || (!p.record.empty() && link.madeRecords.contains(p.record));
    }
    return Has(link, kAreaRules[size_t(p.area)].write);
}

// A record's whole level ({5}{R}, {13}{R}): its deletion needs delete.
bool NamesWholeRecord(const Segments& s) {
    return s.size() == 2 && (Is(s[0], top::kRecords) || Is(s[0], top::kAllRecords));
}

// The key at `at` as a path (length-prefixed); empty when none was sent.
const uint8_t* KeyAt(std::span<const uint8_t> b, size_t at, uint16_t length) {
    static const uint8_t kEmpty[1] = {0};
    return at < length && at + 1u + b[at] <= length ? &b[at] : kEmpty;
}

bool Refused(const HostParticipantRecord& link, std::span<const uint8_t> b, Slot slot, uint8_t code,
             uint16_t length) {
    const CodeRule rule = code < kCodes ? kCodeRules[code] : CodeRule{};
    Segments s;
    switch (rule.use) {
        case Use::kNone:
            return false;
        case Use::kRead:
            s.Reach(slot, KeyAt(b, rule.keyAt, length));
            return !MayRead(link, s, code == 16);
        case Use::kStep:
            s.Reach(slot, nullptr);
            return !MayRead(link, s, false) && PlaceOf(link, s).area != Area::kOther;
        case Use::kWrite:
            s.Reach(slot, KeyAt(b, rule.keyAt, length));
            return !MayWrite(link, s);
        case Use::kRemove: {
            s.Reach(slot, KeyAt(b, rule.keyAt, length));
            return !MayWrite(link, s) || (NamesWholeRecord(s) && !Has(link, kDelete));
        }
        case Use::kPack: {
            s.Reach(slot, KeyAt(b, rule.keyAt, length));
            // A packed record level would carry hidden fields along.
            const Place p = PlaceOf(link, s);
            return !MayRead(link, s, false) ||
                   (p.area == Area::kRecords && p.field.empty() && !link.hiddenFields.empty());
        }
        case Use::kLock: {
            s.Reach(slot, KeyAt(b, rule.keyAt, length));
            return !s.empty() && Is(s[0], top::kPrivileges) && !Has(link, kWholeFile);
        }
        case Use::kNeeds:
            return !Has(link, rule.needs);
        case Use::kNewId: {
            s.Reach(slot, KeyAt(b, rule.keyAt, length));
            if (s.empty()) return !Has(link, kCreate);
            return !(Is(s[0], top::kLayouts) && Has(link, kDesignLayouts));
        }
        case Use::kIndex: {
            // The record at 4; with mode 0 the field after it.
            s.Reach(slot, KeyAt(b, 4, length));
            const std::string_view record = s.size() >= 2 ? s[1] : std::string_view();
            if (!Has(link, kEdit) && !link.madeRecords.contains(record)) return true;
            if (b[3] != 0) return !link.hiddenFields.empty() || !link.readOnlyFields.empty();
            Segments field;
            field.Add(KeyAt(b, 5u + b[4], length));
            if (field.empty()) return !link.hiddenFields.empty() || !link.readOnlyFields.empty();
            return link.hiddenFields.contains(field.back()) ||
                   link.readOnlyFields.contains(field.back());
        }
        case Use::kFind: {
            // The text at 6, then the field's index key.
            const size_t fieldAt = 7u + b[6];
            Segments field;
            field.Add(KeyAt(b, fieldAt, length));
            return !field.empty() && link.hiddenFields.contains(field.front());
        }
        case Use::kNotice:
            return !GuestNoticeKind(b[3]);
    }
    return false;
}

}  // namespace

bool LinkIsLimited(const HostParticipantRecord& link) {
    return link.connection != 0 && !(link.privilegeBits & kWholeFile);
}

HostVerdict CheckGuestRequest(const HostParticipantRecord& link, std::span<const uint8_t> b,
                              Slot slot, uint8_t code, uint16_t length) {
    // Request 53's kinds are checked for every guest: not even a guest with
    // the whole file speaks as the host.
    if (link.connection == 0) return HostVerdict::kCarryOut;
    if (!LinkIsLimited(link) && code != 53) return HostVerdict::kCarryOut;
    if (!Refused(link, b, slot, code, length)) return HostVerdict::kCarryOut;
    const std::string report =
        "host: request " + std::to_string(code) + " refused for a guest's privileges\n";
    OutputDebugStringA(report.c_str());
    return HostVerdict::kRefuse;
}

void AnswerRefusal(uint8_t code, std::span<uint8_t> b, uint16_t* length) {
    switch (code) {
        case 28:
        case 33:
        case 35:
        case 31:
        case 46:
            b[0] = 0;  // refused (a lock: no holder named)
            *length = 1;
            return;
        case 7:  // a comparison answers "not equal"
        default:
            *length = 0;
            return;
    }
}

bool SteppedOntoHidden(const HostParticipantRecord& link, Slot slot, uint8_t code,
                       std::span<const uint8_t> reply, uint16_t length) {
    if (link.hiddenFields.empty() || length == 0) return false;
    // 11 and 12 answer the value's length, then the key at 2; 18 and 19
    // the key at 0.
    const size_t at = code == 11 || code == 12 ? 2 : 0;
    if (at >= length || at + 1u + reply[at] > length) return false;
    Segments s;
    s.Reach(slot, &reply[at]);
    return Hidden(link, PlaceOf(link, s));
}

void LoadLinkAccess(HostParticipantRecord* link) {
    link->hiddenFields.clear();
    link->readOnlyFields.clear();
    if (!LinkIsLimited(*link) || !link->file) return;
    const Slot file = link->file->workingFile;
    std::vector<PrivilegeKey> groups;
    const PrivilegeAnswer answer = LookupEntryGroups(file, link->entryKey.data(), &groups);
    if (answer == PrivilegeAnswer::kEverything) return;
    WorkSlot fields;
    const KeyPath level{top::kFields, catalog::fields::kDefinitions};
    if (!SlotFindLevel(file, level.data(), fields.slot)) return;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    while (SlotNextKey(fields.slot, key)) {
        const std::string field(reinterpret_cast<const char*>(key + 2), key[1]);
        uint8_t access = 0;  // a missing record: nothing
        if (answer == PrivilegeAnswer::kRestricted) {
            KeyPath list;
            list.Add(KeyPathView::At(key)).Add(pv::kGroupList);
            // Read through a copy: a nested read moves the walking slot.
            WorkSlot reader, groupList;
            SlotCopyPtr(fields.slot, reader.slot);
            access = SlotFindLevel(reader.slot, list.data(), groupList.slot)
                         ? GroupListAccess(groupList.slot, groups)
                         : 1;
        }
        if (access == 0) link->hiddenFields.insert(field);
        if (access == 2) link->readOnlyFields.insert(field);
    }
}

void RefreshAdmissions(DocumentRecord* file) {
    for (HostParticipantRecord* link : file->guestSlots) {
        if (!link || !link->admitted || link->connection == 0) continue;
        KeyPath record{top::kPrivileges, pv::kPasswords, pv::kEntries};
        record.Add(std::span<const uint8_t>(link->entryKey.data() + 1, link->entryKey[0]))
            .Add(pv::kPasswordRecord);
        std::array<uint8_t, 1010> value{};
        uint16_t n = 0;
        const std::optional<StoredPassword> stored =
            record.ok() && SlotGetSized(file->workingFile, record.data(), value, &n)
                ? ParsePasswordRecord(std::span<const uint8_t>(value.data(), n))
                : std::nullopt;
        if (!stored) {
            link->admitted = false;
            link->privilegeBits = 0;
            link->hiddenFields.clear();
            link->readOnlyFields.clear();
            continue;
        }
        link->privilegeBits = stored->privilegeBits;
        LoadLinkAccess(link);
    }
}

void NoteRecordMade(HostParticipantRecord* link, const uint8_t* id) {
    if (link->connection != 0 && id[0] != 0)
        link->madeRecords.emplace(reinterpret_cast<const char*>(id + 1), id[0]);
}

}  // namespace sharing
