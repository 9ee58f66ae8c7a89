// The design functions: the structure of open files as lists of text, one
// entry per line.
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/calc/formula_code.h"
#include "app/calc/formula_reach_services.h"
#include "app/files/documents.h"
#include "app/files/layout_records.h"
#include "app/records/field_definitions.h"
#include "app/records/field_names.h"
#include "app/records/field_options.h"
#include "app/records/field_refs.h"
#include "app/records/named_list_walk.h"
#include "app/records/named_objects.h"
#include "app/records/relationships.h"
#include "app/records/value_lists.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/support/pascal_strings.h"
#include "app/support/resource_access.h"
#include "app/support/shell_strings.h"
#include "calc/evaluator_internal.h"
#include "engine/field_defs.h"

namespace {

// Answers formula calls about the structure of open files with a text listing, one entry per line.
// The opcodes count up from 125 to 136, so a new one put in the middle would shift those after it.
// kDesignRows ties each opcode to its function; except for the database names, that is RunDesign
// with an argument count and a lister. RunDesign reads the arguments' first lines, drops the extra
// stack items, finds the open file, lets the lister fill a Listing and has Deliver put it in the
// first argument's place. A file or object that isn't found generally shows as an empty text, not
// as an error.
enum : uint8_t {
    kOpDatabaseNames = 125,
    kOpLayoutNames,
    kOpFieldNames,
    kOpValueListNames,
    kOpValueListItems,
    kOpScriptNames,
    kOpRelationNames,
    kOpRelationInfo,
    kOpFieldType,
    kOpFieldStyle,
    kOpFieldRepetitions,
    kOpFieldBounds,
};

constexpr char kReturn = 13;
// The indexed string RelationInfo shows in place of the far match field when the related document
// can't be had.
constexpr int16_t kMissingList = 4, kFileMissing = 15;
// The pseudo-layout of every field of a file.
constexpr KeyPath kAllFields{catalog::kPastLast};

using Line = std::array<uint8_t, 256>;

// Entries one per line: a return before every entry but the first.
struct Listing {
    std::string text;
    // Separators go by this count and not by the text, so an empty first entry still holds its
    // line: "" and then "A" give a return followed by A.
    int count = 0;
    void Add(const std::string& entry) {
        if (count++) text += kReturn;
        text += entry;
    }
    // Byte 0 is the length and the characters follow it: 3, a, b, c adds "abc".
    void Add(const uint8_t* pascal) { Add(std::string(pascal + 1, pascal + 1 + pascal[0])); }
};

std::string Text(const uint8_t* pascal) {
    return std::string(pascal + 1, pascal + 1 + pascal[0]);
}

// The arguments' first lines: args[0] names the file.
struct Arguments {
    // Listers run only once this is set, so they use it without a test.
    DocumentRecord* file = nullptr;
    // Three is the largest argument count in the table. Lines beyond the count passed stay empty,
    // not undefined.
    std::array<Line, 3> lines{};
};

using Lister = void (*)(const Arguments& args, Listing* out);

// ---- The listings -----------------------------------------------------------------------

void LayoutNames(const Arguments& a, Listing* out) {
    const int32_t count = CountLayouts(a.file->workingFile);
    Line name{};
    for (int32_t n = 1; n <= count; ++n) {
        FormulaReach().LayoutName(a.file, n, name.data());
        out->Add(name.data());
    }
}

// The layout the second argument names (empty: every field); false when
// no layout has that name.
bool LayoutKey(const Arguments& a, Line* key) {
    if (a.lines[1][0] == 0) {
        // Copies the length byte and the bytes it counts.
        std::memcpy(key->data(), kAllFields.data(), kAllFields.data()[0] + 1u);
        return true;
    }
    return FormulaReach().FindLayoutKey(a.file, a.lines[1].data(), key->data());
}

void FieldNames(const Arguments& a, Listing* out) {
    Line key{};
    if (!LayoutKey(a, &key)) return;
    // Returning true keeps the scan going. Objects without a display name are left out, and a
    // field the scan reports twice is listed twice.
    FormulaReach().ScanFieldObjects(a.file, key.data(), [&](const FieldObjectFacts& f) {
        Line name{};
        if (ObjectDisplayName(a.file, f.ref.data(), name.data())) out->Add(name.data());
        return true;
    });
}

void ValueListNames(const Arguments& a, Listing* out) {
    Handle walk = nullptr;
    // When the list can't be opened there is no walk to close, so the early return skips
    // CloseNamedList.
    if (!OpenNamedList(a.file, &walk)) return;
    Line name{};
    while (NextNamedListItem(walk, name.data(), nullptr)) out->Add(name.data());
    CloseNamedList(walk);
}

void ValueListItems(const Arguments& a, Listing* out) {
    std::array<uint8_t, objects::kNameRoom> key{};
    if (!FindNamedListItem(a.file, a.lines[1].data(), key.data())) return;
    ValueListReader* reader = nullptr;
    // Anything but 0 counts as failure: the listing stays empty and the reader is not closed.
    if (OpenValueList(a.file, a.file, key.data(), &reader, nullptr, 0, 0, 1) != 0) return;
    Line item{};
    while (StepValueListReader(reader, 1, item.data(), nullptr, nullptr, nullptr, nullptr))
        out->Add(item.data());
    CloseValueList(reader);
}

void ScriptNames(const Arguments& a, Listing* out) {
    FormulaReach().ScanScriptNames(a.file, [out](const uint8_t* name) {
        out->Add(name);
        return true;
    });
}

void RelationNames(const Arguments& a, Listing* out) {
    // The walk starts from -1, and NextRelationship moves the index on. A relationship without a
    // name gives no line.
    int16_t index = -1;
    DocumentRecord* target = nullptr;
    Line key{}, name{};
    while (NextRelationship(a.file, &index, &target, key.data(), nullptr))
        if (RelationshipName(a.file, key.data(), name.data())) out->Add(name.data());
}

// Gives up to four lines: the related file's name, the match field here, the match field there and
// the option words.
void RelationInfo(const Arguments& a, Listing* out) {
    Line name = a.lines[1], key{};
    // The lookup is made with the canonical form of the name. The change is made in a copy, as the
    // arguments are const.
    CanonicalizeName(name.data());
    if (!LookupObject(a.file, objects::kRelationship, name.data(), key.data())) return;
    Line file{}, here{}, there{}, text{};
    GetRelatedFileName(a.file, key.data(), file.data());
    out->Add(file.data());
    uint16_t options = 0;
    // If the fields or options can't be read, the listing ends with the file name as its single
    // line.
    if (!GetRelationFields(a.file, key.data(), here.data(), there.data()) ||
        !GetRelationshipOptions(a.file, key.data(), &options))
        return;
    const uint8_t none[] = {0};
    FieldDisplayName(a.file, none, here.data(), text.data());
    out->Add(text.data());
    DocumentRecord* target = nullptr;
    // The far field's name is taken from the other document, so it needs that document and not
    // just the relationship's record.
    if (FindRelationship(a.file, key.data(), false, &target) && target)
        FieldDisplayName(target, none, there.data(), text.data());
    else
        GetIndexedString(text.data(), kMissingList, kFileMissing);
    out->Add(text.data());
    std::string words;
    // Options 5 give "Delete Sorted". With none of the three bits set, an empty entry is still
    // added, so the fourth line exists but is blank.
    for (const auto& [bit, word] : {std::pair{1u, "Delete"}, {2u, "Create"}, {4u, "Sorted"}})
        if (options & bit) words += (words.empty() ? "" : " ") + std::string(word);
    out->Add(words);
}

// The field the argument names (a path with "::"), its document and keys.
struct NamedField {
    DocumentRecord* document = nullptr;
    Line relation{}, field{};
};
bool FindField(const Arguments& a, const Line& path, NamedField* f) {
    // ParseFieldPath gets a copy because it takes a writable buffer, while the caller's line is
    // const.
    Line name = path;
    return ParseFieldPath(a.file, name.data(), &f->document, f->relation.data(), f->field.data()) &&
           f->document;
}

// Indexed by field class minus 1. The trailing spaces separate the words, since FieldType joins
// them directly.
constexpr const char* kClassWords[] = {"Standard ", "StoredCalc ", "Summary ", "UnstoredCalc ",
                                       "Global "};
constexpr const char* kTypeWords[] = {"Text ", "Number ", "Date ", "Time ", "Container "};

void FieldType(const Arguments& a, Listing* out) {
    NamedField f;
    if (!FindField(a, a.lines[1], &f)) return;
    FieldDefSummary s{};
    GetFieldDefinition(f.document, f.field.data(), &s);
    // The summary starts zeroed, so a definition that isn't filled in has class 0 and stops here.
    // The same test keeps both word tables within bounds.
    if (s.fieldClass < 1 || s.fieldClass > 5 || s.type < 1 || s.type > 5) return;
    const bool repeating = (s.options1 & field_options::kRepeating) != 0;
    // A plain indexed text field reads "Standard Text Indexed 1". A field that isn't repeating
    // shows 1 whatever its repetitions member holds.
    out->Add(std::string(kClassWords[s.fieldClass - 1]) + kTypeWords[s.type - 1] +
             ((s.indexFlags & kFieldIndexed) ? "Indexed " : "Unindexed ") +
             std::to_string(repeating ? s.repetitions : 1));
}

// The first object of the named layout that shows the named field.
bool FindFieldObject(const Arguments& a, FieldObjectFacts* found) {
    Line key{};
    NamedField f;
    // LayoutKey would take an empty name as the pseudo-layout of all fields, so it is refused
    // first: a layout must be named here.
    if (a.lines[1][0] == 0 || !LayoutKey(a, &key) || !FindField(a, a.lines[2], &f)) return false;
    Line wanted{};
    // The reference is composed for repetition 1, and an object matches only when its whole
    // reference equals this one.
    ComposeFieldRef(f.relation.data(), f.field.data(), 1, wanted.data());
    bool seen = false;
    FormulaReach().ScanFieldObjects(a.file, key.data(), [&](const FieldObjectFacts& o) {
        seen = SameKey(o.ref.data(), wanted.data());
        if (seen) *found = o;
        // False stops the scan at the first match, so a later object for the same field can't
        // overwrite the result.
        return !seen;
    });
    return seen;
}

// Styles above 6 are no style this program draws: nothing is listed.
constexpr const char* kStyleWords[] = {"Standard",     "Popuplist ", "Popupmenu ", "Checkbox ",
                                       "RadioButton ", "Scrolling",  "Selectlist "};

void FieldStyle(const Arguments& a, Listing* out) {
    FieldObjectFacts o;
    if (!FindFieldObject(a, &o) || o.style >= std::size(kStyleWords)) return;
    std::string entry = kStyleWords[o.style];
    // Styles 0 and 5 take no value list, and their words have no trailing space. For the others
    // the list's name follows: style 2 with the list Colors gives "Popupmenu Colors".
    if (o.style != 0 && o.style != 5) {
        Line name{};
        GetNamedListItem(a.file, o.valueList.data(), name.data());
        entry += Text(name.data());
    }
    out->Add(entry);
}

void FieldRepetitions(const Arguments& a, Listing* out) {
    FieldObjectFacts o;
    if (!FindFieldObject(a, &o)) return;
    // The sign carries the direction and the size the number: -4 gives "4 horizontal", 3 gives "3
    // vertical".
    out->Add(std::to_string(std::abs(o.repetitions)) +
             (o.repetitions < 0 ? " horizontal" : " vertical"));
}

void FieldBounds(const Arguments& a, Listing* out) {
    FieldObjectFacts o;
    if (!FindFieldObject(a, &o)) return;
    std::string entry;
    // The four edges come first, then the rotation divided by 10 in whole numbers, so 900 and 905
    // both give 90.
    for (const int v : {int(o.left), int(o.top), int(o.right), int(o.bottom), o.rotation / 10})
        entry += (entry.empty() ? "" : " ") + std::to_string(v);
    out->Add(entry);
}

// ---- The common steps --------------------------------------------------------------------

// The item becomes the listing: state 2, type text; a listing past the
// longest text empties it and ends the evaluation.
void Deliver(EvaluatorContext& c, size_t index, const Listing& out) {
    // If the text can't be put in the item, its state and value type are left as they are.
    if (!PutItemText(&c.stack, index, reinterpret_cast<const uint8_t*>(out.text.data()),
                     uint32_t(out.text.size())))
        return;
    SetStackItemText(&c.stack, index, kCalcConstant);
    c.stack.items[index].valueType = kCalcText;
}

void RunDesign(EvaluatorContext& c, size_t arguments, Lister list) {
    CalcValueStack& s = c.stack;
    // The arguments are the topmost items: with top 5 and 2 arguments, first is 4. This item is
    // the one kept for the result.
    const size_t first = s.top + 1 - arguments;
    Arguments a;
    for (size_t k = 0; k < arguments; ++k) {
        ItemToText(&s, first + k);
        // The lines are copied out before the drop loop below, which discards all arguments but
        // the first.
        FirstItemLine(s.items[first + k], a.lines[k].data());
    }
    while (s.top > first) DropTop(c, false);
    Listing out;
    a.file = FormulaReach().FindOpenFile(a.lines[0].data());
    // With no such open file the lister is skipped, but the empty listing is still delivered, so
    // the formula gets its one result.
    if (a.file) list(a, &out);
    Deliver(c, first, out);
}

// Fixes the argument count and lister at compile time, giving a function that takes just the
// context, as the opcode table needs.
template <size_t Arguments, Lister List>
void Design(EvaluatorContext& c) {
    RunDesign(c, Arguments, List);
}

void DatabaseNames(EvaluatorContext& c) {
    // There is no argument whose place the result could take, so an item is pushed for it.
    PushCalcItem(&c.stack);
    Listing out;
    Line name{};
    for (DocumentRecord* d = FormulaReach().NextOpenFile(nullptr, name.data()); d;
         d = FormulaReach().NextOpenFile(d, name.data()))
        out.Add(name.data());
    Deliver(c, c.stack.top, out);
}

// The number in each row must equal the arguments the opcode finds on the stack. RunDesign works
// out the result's position from it, so a wrong count would drop too many or too few items.
constexpr OpcodeRow kDesignRows[] = {
    {kOpDatabaseNames, DatabaseNames},
    {kOpLayoutNames, Design<1, LayoutNames>},
    {kOpFieldNames, Design<2, FieldNames>},
    {kOpValueListNames, Design<1, ValueListNames>},
    {kOpValueListItems, Design<2, ValueListItems>},
    {kOpScriptNames, Design<1, ScriptNames>},
    {kOpRelationNames, Design<1, RelationNames>},
    {kOpRelationInfo, Design<2, RelationInfo>},
    {kOpFieldType, Design<2, FieldType>},
    {kOpFieldStyle, Design<3, FieldStyle>},
    {kOpFieldRepetitions, Design<3, FieldRepetitions>},
    {kOpFieldBounds, Design<3, FieldBounds>},
};

}  // namespace

// Gives an empty line when the item holds no text or its handle is null, so callers can use the
// result without a test.
void FirstItemLine(const CalcStackItem& item, uint8_t* line) {
    line[0] = 0;
    int32_t position = kListStart;
    if (item.holdsText && item.payload.text) GetListLine(item.payload.text, 1, &position, line);
}

std::span<const OpcodeRow> DesignRows() {
    return kDesignRows;
}
