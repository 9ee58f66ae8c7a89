// Records as text through the object model: the table (the window's set of
// records) or one row of it, each record one or more lines of cells in the
// columns of a layout.
#include "app/exchange/record_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "app/exchange/separators.h"
#include "app/records/access.h"
#include "app/records/calc_services.h"
#include "app/records/field_values.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/set_walks.h"
#include "app/records/value_accessors.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/memory_calls.h"
#include "app/support/owned_handle.h"
#include "app/support/progress.h"
#include "exchange/column_lists.h"

using columns::Column;

namespace {

constexpr int16_t kOutOfMemory = 2;
constexpr int16_t kStopped = 1;
constexpr uint8_t kRowsBusy = 3;
// A value key in a record node: the field key with its repetition suffix.
constexpr uint8_t kNodeKeyRoom = 15;
// The first bytes of a stored value that stands for a long value.
constexpr uint8_t kLongValueMarkByte = 2;
// The largest handle the memory manager makes.
constexpr uint32_t kHandleLimit = 0xFFFFFD;

OSType ClassOf(const ObjectSpecifier& s) {
    if (s.classCode[0] != 4) return 0;
    return OSType(s.classCode[1]) << 24 | OSType(s.classCode[2]) << 16 |
           OSType(s.classCode[3]) << 8 | s.classCode[4];
}

void SetClass(ObjectSpecifier* s, OSType code) {
    s->classCode = {4, uint8_t(code >> 24), uint8_t(code >> 16), uint8_t(code >> 8), uint8_t(code)};
}

// The text being made, in a handle grown as it fills.
class TextOut {
  public:
    explicit TextOut(Handle h) : handle_(h) {}
    bool Put(const uint8_t* bytes, uint32_t n) {
        if (n > capacity_ - written_ && !Grow(n)) return false;
        std::memcpy(reinterpret_cast<uint8_t*>(*handle_) + written_, bytes, n);
        written_ += n;
        return true;
    }
    bool Put(uint8_t byte) { return Put(&byte, 1); }
    uint32_t written() const { return written_; }

  private:
    bool Grow(uint32_t n) {
        if (n > kHandleLimit - written_) return false;
        const uint32_t want = std::max<uint32_t>(written_ + n, 4096);
        const uint32_t doubled = capacity_ > kHandleLimit / 2 ? kHandleLimit : capacity_ * 2;
        const uint32_t size = std::max(want, std::min(doubled, kHandleLimit));
        SetHandleSize(handle_, size);
        if (MemError() != 0) return false;
        capacity_ = size;
        return true;
    }
    Handle handle_;
    uint32_t capacity_ = 0;
    uint32_t written_ = 0;
};

// One column as the rows use it.
struct ColumnUse {
    FieldRefRecord ref;
    bool resolved = false;
    bool portal = false;  // a field shown in a portal row by row
    uint16_t repetitions = 1;
    // The object's display settings (a copy: the column list goes once the
    // uses are made); none for the list of all fields.
    bool hasFormat = false;
    std::array<uint8_t, kObjectAttributeRoom> format{};
    int32_t rows = 1;
    // A stored value of the row's own record, read from the record's node
    // in one walk with the other columns' values.
    bool fromNode = false;
};

std::vector<ColumnUse> PrepareColumns(DocumentRecord* d, const std::vector<Column>& list) {
    std::vector<ColumnUse> uses(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const Column& c = list[i];
        ColumnUse& u = uses[i];
        u.resolved = ResolveFieldRef(d, c.fieldRef, &u.ref);
        u.rows = c.rows;
        const uint8_t fieldClass = u.ref.summary.fieldClass;
        u.fromNode = u.resolved && u.ref.relationKey[0] == 0 && u.ref.resolved == d &&
                     !d->readHook && u.ref.summary.access != kAccessNone &&
                     (fieldClass == kFieldData || fieldClass == kFieldStoredCalc);
        if (c.object.position == -1) {
            u.repetitions = RepetitionCountOf(u.ref.summary);
            continue;
        }
        u.hasFormat = true;
        std::memcpy(u.format.data(), c.object.attributes, u.format.size());
        u.portal = c.rows != 1 && u.ref.relationKey[0] != 0;
        const int16_t shown = FieldRepetitionsShown(c.object.entry);
        u.repetitions = u.portal ? 1 : uint16_t(std::max<int>(1, std::abs(shown)));
    }
    return uses;
}

class RowWriter {
  public:
    RowWriter(const SeparatorSet& separators, std::vector<ColumnUse>& columns, TextOut& out)
        : sep_(separators), columns_(columns), out_(out), value_(NewHandle(0)) {
        for (const ColumnUse& c : columns_) anyFromNode_ = anyFromNode_ || c.fromNode;
        if (anyFromNode_) NewSlot(&node_);
    }
    ~RowWriter() {
        if (node_ != slots::kNoSlot) SlotFreeId(node_);
    }
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // The lines of the instance's current record: 0 or the error.
    int16_t Write(RelationInstance* row) {
        if (!value_.get()) return kOutOfMemory;
        ReadNode(row);
        // Related counts of the portal columns decide the number of lines.
        int32_t lines = 1;
        counts_.assign(columns_.size(), 0);
        for (size_t i = 0; i < columns_.size(); ++i) {
            ColumnUse& c = columns_[i];
            if (!c.portal || !c.resolved) continue;
            RelationInstance* related = nullptr;
            if (OpenRelationByName(row, c.ref.relationKey.data(), 1, &related) == 0 && related)
                counts_[i] = std::min(CountRelatedRecords(related), c.rows);
            CloseRelationInstance(&related);
            lines = std::max(lines, counts_[i]);
        }
        for (int32_t n = 1; n <= lines; ++n) {
            if (n > 1 && !out_.Put(sep_.record)) return kTextTooLong;
            for (size_t i = 0; i < columns_.size(); ++i) {
                if (i > 0 && !out_.Put(sep_.field)) return kTextTooLong;
                const ColumnUse& c = columns_[i];
                if (!c.resolved) continue;
                if (c.portal) {
                    if (n > counts_[i]) continue;
                    RelationInstance* related = nullptr;
                    int16_t error = OpenRelationByName(row, c.ref.relationKey.data(), n, &related);
                    if (error == 0 && related) error = Cell(related, c);
                    CloseRelationInstance(&related);
                    if (error && !Tolerated(error)) return error;
                } else if (n == 1) {
                    if (const int16_t error = Cell(row, c)) return error;
                }
            }
        }
        return 0;
    }

  private:
    static bool Tolerated(int16_t error) {
        return error == kFieldNotReadable || error == kNoRelatedRecord || error == kValueNotAKey;
    }

    // The stored values of the row's record node, walked once (none when
    // the instance is in request mode or no column reads its node).
    void ReadNode(RelationInstance* row) {
        entries_.clear();
        bytes_.clear();
        nodeRead_ = anyFromNode_ && !row->requestMode && FindRecordNode(row, node_, 0);
        if (!nodeRead_) return;
        uint8_t key[256], value[256];
        while (SlotNext(node_, key, value)) {
            if (key[0] > kNodeKeyRoom) continue;
            NodeEntry e;
            std::memcpy(e.key, key, size_t(key[0]) + 1);
            e.at = uint32_t(bytes_.size());
            e.length = value[0];
            e.whole = !(value[0] == 0 && value[1] == kLongValueMarkByte);
            bytes_.insert(bytes_.end(), value + 1, value + 1 + value[0]);
            entries_.push_back(e);
        }
    }

    // The value of the key in the walked node: false when it must be read
    // the ordinary way (a long value); a missing key is an empty value.
    bool NodeValue(const uint8_t* key, const uint8_t** bytes, uint32_t* length) const {
        *length = 0;
        for (const NodeEntry& e : entries_) {
            if (!SameKey(e.key, key)) continue;
            if (!e.whole) return false;
            *bytes = bytes_.data() + e.at;
            *length = e.length;
            return true;
        }
        return true;
    }

    // Every repetition of the column's field, the repetition separator
    // between them.
    int16_t Cell(RelationInstance* instance, const ColumnUse& c) {
        FieldRefRecord ref = c.ref;
        const bool fromNode = c.fromNode && nodeRead_ && instance->document == c.ref.resolved;
        for (uint16_t r = 1; r <= c.repetitions; ++r) {
            if (r > 1 && !out_.Put(sep_.repetition)) return kTextTooLong;
            ref.repetition = int16_t(r);
            if (fromNode) {
                uint8_t key[256];
                const uint8_t* bytes = nullptr;
                uint32_t n = 0;
                if (NodeValue(ValueKey(instance, &ref, key), &bytes, &n)) {
                    if (const int16_t put = PutNodeValue(instance, bytes, n, c)) return put;
                    continue;
                }
            }
            FieldValueAccessor a{};
            InitValueAccessor(nullptr, value_.get(), 0, &a);
            a.exactSize = 0;
            const int16_t error = GetFieldValue(instance, &ref, &a);
            // The read makes a handle only where it had none.
            value_.reset(a.value);
            if (error) {
                DisposeValueAccessor(&a);
                if (Tolerated(error)) continue;
                return error;
            }
            TranslateAccessorValue(nullptr, ref.summary.type, false, &a);
            const int16_t put = PutValue(a, c);
            DisposeValueAccessor(&a);
            if (put) return put;
        }
        return 0;
    }

    // A short stored value as the accessor path would give it: text as it
    // is, other types turned into the system's formats.
    int16_t PutNodeValue(RelationInstance* instance, const uint8_t* bytes, uint32_t n,
                         const ColumnUse& c) {
        if (c.ref.summary.type == kFieldText || n == 0) return PutBytes(bytes, n, c);
        FieldValueAccessor a{};
        uint8_t text[256];
        text[0] = uint8_t(n);
        std::memcpy(text + 1, bytes, n);
        InitValueAccessor(text, nullptr, int32_t(n), &a);
        a.document = instance->document;
        TranslateAccessorValue(nullptr, c.ref.summary.type, false, &a);
        const int16_t put = PutValue(a, c);
        DisposeValueAccessor(&a);
        return put;
    }

    int16_t PutValue(FieldValueAccessor& a, const ColumnUse& c) {
        const uint8_t* bytes = a.text    ? a.text + 1
                               : a.value ? reinterpret_cast<const uint8_t*>(*a.value)
                                         : nullptr;
        return PutBytes(bytes, uint32_t(std::max<int32_t>(a.length, 0)), c);
    }

    int16_t PutBytes(const uint8_t* bytes, uint32_t n, const ColumnUse& c) {
        uint8_t shown[256];
        if (c.hasFormat && n <= 255 && ShowsFormat(c.ref.summary.type)) {
            shown[0] = uint8_t(n);
            if (n) std::memcpy(shown + 1, bytes, n);
            // The value is in the system's formats by now (TranslateAccessorValue).
            Calc().FormatValueForDisplay(nullptr, shown, c.ref.summary.type, c.format.data(), 1, 0);
            bytes = shown + 1;
            n = shown[0];
        }
        // Runs without separators go out whole.
        uint32_t start = 0;
        for (uint32_t i = 0; i <= n; ++i) {
            const bool end = i == n;
            if (!end && bytes[i] != sep_.record && bytes[i] != sep_.field) continue;
            if (i > start && !out_.Put(bytes + start, i - start)) return kTextTooLong;
            if (!end && !out_.Put(bytes[i] == sep_.record ? sep_.lineBreak : uint8_t(' ')))
                return kTextTooLong;
            start = i + 1;
        }
        return 0;
    }

    // Numbers, dates and times follow the column's display format.
    static bool ShowsFormat(uint8_t type) {
        return type == kFieldNumber || type == kFieldDate || type == kFieldTime;
    }

    const SeparatorSet& sep_;
    std::vector<ColumnUse>& columns_;
    TextOut& out_;
    OwnedHandle value_;
    std::vector<int32_t> counts_;
    // The walked record node: its keys with where their values lie in bytes_.
    struct NodeEntry {
        uint8_t key[kNodeKeyRoom + 1];
        uint32_t at;
        uint32_t length;
        bool whole;
    };
    bool anyFromNode_ = false;
    bool nodeRead_ = false;
    slots::Slot node_ = slots::kNoSlot;
    std::vector<NodeEntry> entries_;
    std::vector<uint8_t> bytes_;
};

}  // namespace

int16_t CopyTableOrRowAsText(DocumentRecord* d, bool wholeTable, Handle* text, int32_t* length) {
    ObjectSpecifier s;
    s.document = d;
    if (wholeTable) {
        SetClass(&s, kTableClass);
    } else {
        SetClass(&s, kRowClass);
        RelationInstance* current = d->currentInstance ? d->currentInstance : d->mainInstance;
        if (current)
            CopyCurrentRecordKey(current, s.recordKey.data());
        else
            CopyKey(s.recordKey, kNoRecordKey.data());
    }
    CopyKey(s.layoutKey, d->currentLayoutKey.data());
    OSType type = kTextType;
    int16_t error = 0;
    GetObjectData(s, 0, 0, true, &type, text, length, &error);
    return error;
}

void GetObjectData(const ObjectSpecifier& spec, int32_t, int32_t, bool, OSType* type, Handle* data,
                   int32_t* length, int16_t* error) {
    *data = nullptr;
    *length = 0;
    *error = 0;
    ObjectSpecifier s = spec;
    // Without windows there is no front window to take a document from.
    DocumentRecord* d = s.document;
    if (!d) {
        *error = kNoDocument;
        return;
    }
    if (!(d->privileges & kPrivilegeExport)) {
        *error = kNotPermitted;
        return;
    }
    uint8_t path[16] = {};
    if (RelationInstance* main = MainInstanceOf(d)) CopyRelationLevelPath(main, path);
    if (!EnsureColumnLists(s)) {
        *error = kColumnsUnavailable;
        return;
    }
    const bool table = ClassOf(s) == kTableClass;
    RelationInstance* rows = nullptr;
    if (!OpenRelationInstance(d, table ? nullptr : s.recordKey.data(), path, 0, &rows)) {
        *error = kColumnsUnavailable;
        return;
    }
    SeparatorSet separators;
    SeparatorsResource(&separators);
    std::vector<ColumnUse> columns;
    {
        WorkSlot level;
        EnterColumnRecords(s, level.slot);
        columns = PrepareColumns(d, columns::ReadColumns(level.slot));
    }
    if (*type == kTextType) {
        Handle out = NewHandle(0);
        if (!out) {
            *error = kOutOfMemory;
        } else {
            TextOut text(out);
            RowWriter writer(separators, columns, text);
            ProgressRef progress;
            BeginBusy(&progress, kRowsBusy);
            int32_t done = 0;
            if (table) {
                WalkPosition walk;
                if (BeginRelationWalk(rows, 0, &walk)) {
                    while (*error == 0 && StepRelationWalkEx(rows, 1, 0)) {
                        if (!UpdateProgress(progress, ++done)) {
                            *error = kStopped;
                        } else {
                            if (done > 1 && !text.Put(separators.record)) *error = kTextTooLong;
                            if (*error == 0) *error = writer.Write(rows);
                        }
                    }
                    EndRelationWalk(rows);
                }
            } else if (!UpdateProgress(progress, ++done)) {
                *error = kStopped;
            } else {
                *error = writer.Write(rows);
            }
            EndProgress(&progress);
            if (*error) {
                DisposeHandle(out);
            } else {
                SetHandleSize(out, text.written());
                *data = out;
                *length = int32_t(text.written());
            }
        }
    }
    CloseRelationInstance(&rows);
}
