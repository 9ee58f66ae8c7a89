// Random record edits checked against SQLite as the model: two files, a
// parent and a child file related by parent name = child match through a
// relationship that deletes related records and allows creating them,
// mirrored in two tables joined by a foreign key with ON DELETE CASCADE.
// Random steps create, duplicate, write (and sometimes revert), create
// related records through an empty related row, delete one record and
// delete a found set; every 500 steps and at the end the stored values, the
// all-records counts and every related set must equal the model's rows, and
// after the files are opened again a find on every indexed field must
// return the rows of the model's WHERE.
// QX_MODEL_STEPS sets the number of steps (8,000 by default).
// A second model moves children between parents, renames parents and
// deletes children, checking after every step every related set (through
// the parents' relationship and the children's relationship to themselves)
// without clearing the cache in between.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app/files/index_matches.h"
#include "app/records/record_deletion.h"
#include "app/records/related_sets.h"
#include "edit_support.h"

namespace {

using namespace edittest;

// Field 8 of the parent file holds the relationship from a parent's name to the match field of its
// children.
constexpr uint8_t kRelation = 8;
const Key kFound = {2, 1, 7};

// Writes each byte as two digits, the length byte included, so {2, 1, 7} becomes "020107". The
// tables keep keys in this form, and FromHex turns them back into the same bytes.
std::string Hex(const Key& key) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (const uint8_t b : key) s += digits[b >> 4], s += digits[b & 15];
    return s;
}

Key FromHex(const std::string& s) {
    Key key;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        key.push_back(uint8_t(std::stoi(s.substr(i, 2), nullptr, 16)));
    return key;
}

// One table of the model and the file it mirrors: the columns by field.
struct Side {
    // Has to be set again when the file is reopened, since the checks and steps reach the file
    // through it.
    DocumentRecord* doc = nullptr;
    std::string table;
    std::map<uint8_t, std::string> columns;  // field -> column
    // Leaves out the fields that join the files, the parent's name and the child's match value, so
    // random writes cannot break the unique names or the foreign key of the model.
    std::vector<uint8_t> editable;           // fields the random writes change
};

class ModelTest : public EditTest {
  protected:
    void SetUp() override {
        EditTest::SetUp();
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        // SQLite does not enforce foreign keys on a new connection unless told to; without this,
        // deleting a parent row would leave its children.
        Exec("PRAGMA foreign_keys = ON");
        // The name is unique because the child table refers to it, and SQLite needs a unique
        // column for that.
        Exec(
            "CREATE TABLE parent (key TEXT PRIMARY KEY, name TEXT UNIQUE, note TEXT, number TEXT)");
        Exec(
            "CREATE TABLE child (key TEXT PRIMARY KEY, "
            "pname TEXT REFERENCES parent(name) ON DELETE CASCADE, name TEXT, number TEXT)");
        child_ = File("CHILD.QZ3");
        DefineFields(child_);
        // The two options are the counterparts of the cascade in the child table and of the
        // children made through an empty row.
        RelateFiles(d_, kRelation, child_, relations::kDeleteRelated | relations::kAllowCreation);
        // The same field means different columns on the two sides: the match field is the note of
        // a parent but the parent's name in a child.
        parent_ = {d_,
                   "parent",
                   {{kName, "name"}, {kMatch, "note"}, {kNumber, "number"}},
                   {kMatch, kNumber}};
        children_ = {child_,
                     "child",
                     {{kMatch, "pname"}, {kName, "name"}, {kNumber, "number"}},
                     {kName, kNumber}};
    }
    void TearDown() override {
        sqlite3_close(db_);
        EditTest::TearDown();
    }

    void Exec(const std::string& sql) {
        // On an error the statement and SQLite's message are shown. The assertion leaves Exec
        // only, so the caller runs on until the test loop sees the failure.
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
    }
    // The rows of a query, each column as text ('' for NULL).
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* q = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &q, nullptr), SQLITE_OK) << sql;
        // A statement that failed to prepare leaves q null, which gives no rows; the failure has
        // been noted above.
        while (q && sqlite3_step(q) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(q); ++c) {
                const unsigned char* t = sqlite3_column_text(q, c);
                row.push_back(t ? reinterpret_cast<const char*>(t) : "");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(q);
        return rows;
    }
    // Does no escaping, so values must hold no quote. Those made here consist of letters, digits
    // and hex.
    static std::string Quote(const std::string& s) { return "'" + s + "'"; }

    std::string Word() {
        static const char* letters = "abcdefgh";
        std::string w;
        // One to four letters out of eight, so the same value turns up in several records and a
        // find has more than one match to return.
        const int n = 1 + int(rng_() % 4);
        for (int i = 0; i < n; ++i) w += letters[rng_() % 8];
        return w;
    }
    std::string ValueFor(uint8_t field) {
        // About one number in five and one word in six is empty, so values are also cleared and
        // records without an index entry occur.
        if (field == kNumber) return rng_() % 5 == 0 ? "" : std::to_string(rng_() % 50);
        return rng_() % 6 == 0 ? "" : Word();
    }
    // A random record of the side, or empty when it has none.
    Key Pick(const Side& s) {
        // Sorted by key, so that the record picked depends on the random number and the keys and
        // not on the order SQLite returns rows in.
        const auto rows = Rows("SELECT key FROM " + s.table + " ORDER BY key");
        if (rows.empty()) return {};
        return FromHex(rows[rng_() % rows.size()][0]);
    }
    Side& AnySide() { return rng_() % 2 ? parent_ : children_; }

    void Write(RelationInstance* r, uint8_t field, const std::string& value) {
        ASSERT_EQ(Store(r, Ref(r->document, field), value), 0);
    }

    // ---- The steps -----------------------------------------------------------------------

    void CreateParent(bool duplicate) {
        // A duplicate needs a source; with no parent to copy, the step does nothing.
        const Key source = duplicate ? Pick(parent_) : Key{};
        if (duplicate && source.empty()) return;
        RelationInstance* r = Open(d_, 0);
        // The instance is opened on no record and given the key of the source, which makes that
        // the record CreateRecord copies.
        if (duplicate) std::copy(source.begin(), source.end(), r->recordKey.begin());
        ASSERT_EQ(CreateRecord(&r, duplicate ? 1 : 0, 0), 0);
        const std::string name = "p" + std::to_string(++names_);
        // A duplicate starts with the name of its source. It gets a fresh one within the same
        // edit, before the row goes into the table, where names are unique.
        Write(r, kName, name);
        std::string note, number;
        if (duplicate) {
            // The values expected in the copy come from the source's row in the model. The file
            // made its own copy, so the later check compares two separate results.
            const auto row =
                Rows("SELECT note, number FROM parent WHERE key = " + Quote(Hex(source)))[0];
            note = row[0], number = row[1];
        } else {
            note = ValueFor(kMatch), number = ValueFor(kNumber);
            Write(r, kMatch, note);
            Write(r, kNumber, number);
        }
        // Ends the edit that CreateRecord left open with its third argument 0.
        EndRecordEdit(r);
        Exec("INSERT INTO parent VALUES (" + Quote(Hex(Current(r))) + ", " + Quote(name) + ", " +
             Quote(note) + ", " + Quote(number) + ")");
        CloseRelationInstance(&r);
    }

    void CreateChild() {
        const Key parent = Pick(parent_);
        if (parent.empty()) return;
        RelationInstance* p = Open(d_, 0);
        std::copy(parent.begin(), parent.end(), p->recordKey.begin());
        RelationInstance* row = nullptr;
        // Opened with 0, this gives the empty row, whether or not the parent has children already.
        OpenRelationByName(p, FieldKey(kRelation).data(), 0, &row);
        ASSERT_NE(row, nullptr);
        const std::string name = Word();
        // This write makes the child and fills in its match value from the parent's name; the
        // model's row takes that name from its own table.
        Write(row, kName, name);
        const std::string pname =
            Rows("SELECT name FROM parent WHERE key = " + Quote(Hex(parent)))[0][0];
        Exec("INSERT INTO child VALUES (" + Quote(Hex(Current(row))) + ", " + Quote(pname) + ", " +
             Quote(name) + ", '')");
        // The row is closed before the instance it was opened from.
        CloseRelationInstance(&row);
        CloseRelationInstance(&p);
    }

    void WriteFields() {
        Side& s = AnySide();
        const Key key = Pick(s);
        if (key.empty()) return;
        RelationInstance* r = Open(s.doc, 0);
        std::copy(key.begin(), key.end(), r->recordKey.begin());
        ASSERT_EQ(BeginRecordEdit(r, 0), 0);
        std::map<uint8_t, std::string> written;
        const int n = 1 + int(rng_() % 3);
        for (int i = 0; i < n; ++i) {
            const uint8_t field = s.editable[rng_() % s.editable.size()];
            // A field may be drawn twice in one edit. The map keeps the last value, which is the
            // one the file must end up with.
            written[field] = ValueFor(field);
            Write(r, field, written[field]);
        }
        const bool revert = rng_() % 4 == 0;
        // One edit in four is reverted after its writes. It still has to be ended, and the model's
        // row is left as it was, so the check shows any write that survived.
        if (revert) RevertRecordEdit(r);
        EndRecordEdit(r);
        if (!revert)
            for (const auto& [field, value] : written)
                Exec("UPDATE " + s.table + " SET " + s.columns[field] + " = " + Quote(value) +
                     " WHERE key = " + Quote(Hex(key)));
        CloseRelationInstance(&r);
    }

    void DeleteOne() {
        Side& s = AnySide();
        const Key key = Pick(s);
        if (key.empty()) return;
        RelationInstance* r = Open(s.doc, 0);
        std::copy(key.begin(), key.end(), r->recordKey.begin());
        ASSERT_EQ(DeleteCurrentRecord(r), 0);
        // One row is deleted here; the children of a parent go through the foreign key, as the
        // related records go through the relationship in the file.
        Exec("DELETE FROM " + s.table + " WHERE key = " + Quote(Hex(key)));
        CloseRelationInstance(&r);
    }

    void DeleteFoundSet() {
        Side& s = AnySide();
        // An earlier found set may still be there, and its keys would be deleted along with the
        // ones chosen now.
        SlotDelete(s.doc->writableFile, kFound.data());
        std::vector<std::string> chosen;
        for (const auto& row : Rows("SELECT key FROM " + s.table))
            if (rng_() % 8 == 0) {
                chosen.push_back(Quote(row[0]));
                SlotPutKey(s.doc->writableFile, Join({kFound, FromHex(row[0])}).data());
            }
        // Set by hand because the keys were put straight into the level. When none was chosen the
        // count is 0 and there is nothing to delete.
        s.doc->foundCount = int32_t(chosen.size());
        if (chosen.empty()) return;
        int32_t failed = 0;
        // No other user holds a record in this test, so a single failure is an error. The found
        // set must have emptied itself by the end.
        ASSERT_EQ(DeleteRecordList(s.doc, kFound.data(), &failed), 0);
        EXPECT_EQ(failed, 0);
        std::string list;
        for (const std::string& k : chosen) list += (list.empty() ? "" : ", ") + k;
        Exec("DELETE FROM " + s.table + " WHERE key IN (" + list + ")");
        EXPECT_EQ(s.doc->foundCount, 0);
    }

    // ---- The checks ----------------------------------------------------------------------

    static std::set<Key> LevelKeys(slots::Slot file, const Key& path) {
        // The keys are collected as a set, so the comparison does not depend on their order, and a
        // level that does not exist counts as empty.
        std::set<Key> keys;
        slots::Slot walk = slots::kNoSlot;
        NewSlot(&walk);
        if (SlotFindLevel(file, path.data(), walk)) {
            uint8_t key[kReturnedKeyRoom + 1] = {};
            while (SlotNextKey(walk, key)) keys.insert(Key(key, key + key[0] + 1));
        }
        SlotFreeId(walk);
        return keys;
    }

    void CheckSide(const Side& s) {
        std::string columns;
        // The columns are selected in the order of the map, the same order in which the loop below
        // steps c through the row.
        for (const auto& [field, column] : s.columns) columns += ", " + column;
        const auto rows = Rows("SELECT key" + columns + " FROM " + s.table + " ORDER BY key");
        ASSERT_EQ(s.doc->recordCount, int32_t(rows.size())) << s.table;
        std::set<Key> model;
        for (const auto& row : rows) {
            const Key key = FromHex(row[0]);
            model.insert(key);
            size_t c = 1;
            for (const auto& [field, column] : s.columns) {
                // Zeroed anew for each field, so that no value of the field before can pass for
                // this one.
                uint8_t v[256] = {};
                SlotGet(s.doc->workingFile, Join({FieldKey(5), key, FieldKey(field)}).data(), v);
                EXPECT_EQ(Text(v), row[c++]) << s.table << " " << row[0] << " " << column;
            }
        }
        // Both the records themselves and the list of all records must have exactly the model's
        // keys. A record in one and not in the other would get past the count above.
        EXPECT_EQ(LevelKeys(s.doc->workingFile, FieldKey(5)), model) << s.table;
        EXPECT_EQ(LevelKeys(s.doc->workingFile, FieldKey(13)), model) << s.table;
    }

    // The cache is left as the steps left it: a set built before a change
    // must follow it.
    void CheckRelatedSets() {
        for (const auto& row : Rows("SELECT key, name FROM parent")) {
            std::set<Key> model;
            for (const auto& c : Rows("SELECT key FROM child WHERE pname = " + Quote(row[1])))
                model.insert(FromHex(c[0]));
            RelationInstance* p = Open(d_, 0);
            const Key key = FromHex(row[0]);
            std::copy(key.begin(), key.end(), p->recordKey.begin());
            RelationInstance* related = nullptr;
            std::set<Key> ours;
            // When the parent has no children the call returns an error and the set stays empty,
            // as the model's does. Even then it may have handed out a row, which is closed below.
            if (OpenRelationByName(p, FieldKey(kRelation).data(), 1, &related) == 0)
                ours = LevelKeys(related->levelSlot,
                                 Key(related->levelPath.begin(),
                                     related->levelPath.begin() + related->levelPath[0] + 1));
            EXPECT_EQ(ours, model) << "children of " << row[1];
            CloseRelationInstance(&related);
            CloseRelationInstance(&p);
        }
    }

    void Check(int step) {
        SCOPED_TRACE("step " + std::to_string(step));
        CheckSide(parent_);
        CheckSide(children_);
        CheckRelatedSets();
    }

    // Every value of every indexed field found in the file equals the
    // model's WHERE.
    void CheckFinds(const Side& s) {
        for (const auto& [field, column] : s.columns) {
            // Empty values are left out: a find is made for text that occurs in the column.
            for (const auto& v : Rows("SELECT DISTINCT " + column + " FROM " + s.table + " WHERE " +
                                      column + " <> ''")) {
                std::set<Key> model;
                for (const auto& k :
                     Rows("SELECT key FROM " + s.table + " WHERE " + column + " = " + Quote(v[0])))
                    model.insert(FromHex(k[0]));
                // The value as the file keeps it, its length in front. One byte is enough, since
                // the texts made here are a few characters long.
                uint8_t value[256] = {uint8_t(v[0].size())};
                std::memcpy(value + 1, v[0].data(), v[0].size());
                uint8_t path[256] = {};
                slots::Slot level = slots::kNoSlot;
                NewSlot(&level);
                // The matches go into a temporary list in the scratch file. It is read by its path
                // after the slot is freed, and then deleted so that the lists do not pile up.
                NewTempList(s.doc, path, level);
                const uint8_t here[] = {0};
                FindMatchingRecords(s.doc->workingFile, value, FieldKey(field).data(), level, here,
                                    nullptr);
                SlotFreeId(level);
                EXPECT_EQ(LevelKeys(s.doc->scratchFile, Key(path, path + path[0] + 1)), model)
                    << s.table << "." << column << " = " << v[0];
                SlotDelete(s.doc->scratchFile, path);
            }
        }
    }

    DocumentRecord* Reopen(DocumentRecord* d, const std::string& name) {
        // The pointer passed in must not be used after this. The caller has to put the returned
        // one wherever the old one was kept.
        CloseDocumentFile(d);
        FileSpec spec = Spec(name);
        DocumentRecord* again = nullptr;
        EXPECT_EQ(OpenDocument(&again, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr, nullptr), 0);
        return again;
    }

    sqlite3* db_ = nullptr;
    DocumentRecord* child_ = nullptr;
    Side parent_, children_;
    // A fixed seed repeats the same steps on each run, so a failure at some step can be reached
    // again.
    std::mt19937 rng_{20261215};
    // Raised for each parent made, so that no two get the same name.
    int names_ = 0;
};

TEST_F(ModelTest, RandomEditsMatchSqlite) {
    const char* env = std::getenv("QX_MODEL_STEPS");
    // A setting that is no number reads as 0: no steps are run, but the checks still are.
    const int steps = env ? std::atoi(env) : 8000;
    for (int step = 1; step <= steps && !HasFatalFailure(); ++step) {
        // Out of 100 steps about 22 create a parent, 8 duplicate one, 22 make a child, 33 write,
        // 12 delete a record and 3 delete a found set. Creating outweighs deleting, so the files
        // can grow although one delete may take many children.
        const uint32_t op = uint32_t(rng_() % 100);
        if (op < 22)
            CreateParent(false);
        else if (op < 30)
            CreateParent(true);
        else if (op < 52)
            CreateChild();
        else if (op < 85)
            WriteFields();
        else if (op < 97)
            DeleteOne();
        else
            DeleteFoundSet();
        // Done before the failure test, so that a difference found here ends the run at this step,
        // and the message names it.
        if (step % 500 == 0) Check(step);
        if (HasFailure()) {
            ADD_FAILURE() << "stopped at step " << step;
            break;
        }
    }
    Check(steps);
    // Closed and opened again, so the finds run on what was stored in the files. Both sides must
    // get the new pointers before they are used.
    d_ = Reopen(d_, "E.QZ3");
    child_ = Reopen(child_, "CHILD.QZ3");
    parent_.doc = d_;
    children_.doc = child_;
    CheckFinds(parent_);
    CheckFinds(children_);
}

// Children created in their own file and through a parent's empty row,
// moved to other parents, deleted; parents renamed. Every set, count and
// first related value after every step equals the model's WHERE, with the
// sets built in earlier steps left in the cache.
class RelatedSetModel : public ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The children's relationship to themselves, from a child's name to the match field of
        // other children. A renamed child thus changes its own set, and a moved one changes the
        // sets of others.
        Relate(child_, kSelf, kName, kMatch);
        // These tables have no constraints, unlike parent and child. Here names repeat and a child
        // may match no parent, which the unique names and the foreign key would refuse.
        Exec("CREATE TABLE p (key TEXT PRIMARY KEY, name TEXT)");
        Exec("CREATE TABLE c (key TEXT PRIMARY KEY, m TEXT, name TEXT)");
        for (int i = 0; i < 4; ++i) {
            RelationInstance* r = Open(d_, 0);
            ASSERT_EQ(CreateRecord(&r, 0, 0), 0);
            Write(r, kName, ParentName());
            EndRecordEdit(r);
            // The name is read back from the record, so the model starts from what the file holds.
            Exec("INSERT INTO p VALUES (" + Quote(Hex(Current(r))) + ", " + Quote(Value(r, kName)) +
                 ")");
            CloseRelationInstance(&r);
        }
    }
    // p1 to p5: one name more than parents, so that children also match none.
    std::string ParentName() { return "p" + std::to_string(1 + rng_() % 5); }
    std::string Value(RelationInstance* r, uint8_t field) {
        return Read(r, Ref(r->document, field));
    }
    RelationInstance* At(DocumentRecord* d, const Key& key) {
        // Opened on no record and then given the key, since the keys come from the model as bytes
        // and not as numbers.
        RelationInstance* r = Open(d, 0);
        std::copy(key.begin(), key.end(), r->recordKey.begin());
        return r;
    }
    Key PickFrom(const std::string& table) {
        const auto rows = Rows("SELECT key FROM " + table + " ORDER BY key");
        return rows.empty() ? Key{} : FromHex(rows[rng_() % rows.size()][0]);
    }
    void Set(const std::string& table, const Key& key, const std::string& column,
             const std::string& value) {
        Exec("UPDATE " + table + " SET " + column + " = " + Quote(value) +
             " WHERE key = " + Quote(Hex(key)));
    }

    void Step() {
        // Six equally likely operations: two make a child, two change one, one renames a parent
        // and one deletes a child.
        const uint32_t op = uint32_t(rng_() % 6);
        if (op == 0) {  // a child made in its own file
            RelationInstance* r = Open(child_, 0);
            ASSERT_EQ(CreateRecord(&r, 0, 0), 0);
            // Both come from the five parent names, so the child's name can relate it to other
            // children just as its match value relates it to parents.
            const std::string m = ParentName(), name = ParentName();
            Write(r, kMatch, m);
            Write(r, kName, name);
            EndRecordEdit(r);
            Exec("INSERT INTO c VALUES (" + Quote(Hex(Current(r))) + ", " + Quote(m) + ", " +
                 Quote(name) + ")");
            CloseRelationInstance(&r);
        } else if (op == 1) {  // a child made through a parent's empty row
            const Key parent = PickFrom("p");
            RelationInstance* p = At(d_, parent);
            RelationInstance* row = nullptr;
            OpenRelationByName(p, FieldKey(kRelation).data(), 0, &row);
            ASSERT_NE(row, nullptr);
            const std::string name = ParentName();
            Write(row, kName, name);
            // The match value expected is the parent's current name. That is not empty, so the row
            // can be made into a record.
            Exec("INSERT INTO c VALUES (" + Quote(Hex(Current(row))) + ", " +
                 Quote(Value(p, kName)) + ", " + Quote(name) + ")");
            CloseRelationInstance(&row);
            CloseRelationInstance(&p);
        } else if (op <= 3) {  // a child moved, or renamed (its own sets)
            const Key child = PickFrom("c");
            if (child.empty()) return;
            const uint8_t field = op == 2 ? kMatch : kName;
            // One value in eight is empty, which takes the child out of the sets it was in and,
            // for a name, leaves it with no related records of its own.
            const std::string value = rng_() % 8 == 0 ? "" : ParentName();
            RelationInstance* r = At(child_, child);
            // Written without opening an edit first, unlike the steps of the other model.
            Write(r, field, value);
            CloseRelationInstance(&r);
            Set("c", child, field == kMatch ? "m" : "name", value);
        } else if (op == 4) {  // a parent renamed
            const Key parent = PickFrom("p");
            RelationInstance* r = At(d_, parent);
            const std::string name = ParentName();
            Write(r, kName, name);
            CloseRelationInstance(&r);
            // Only the parent's row changes. The children keep their match value, so they leave
            // this parent's set and belong to whichever parents now have that name.
            Set("p", parent, "name", name);
        } else {
            const Key child = PickFrom("c");
            if (child.empty()) return;
            RelationInstance* r = At(child_, child);
            // Only this child goes. Its relationship to other children was defined without the
            // option to delete, so the model removes one row as well.
            ASSERT_EQ(DeleteCurrentRecord(r), 0);
            CloseRelationInstance(&r);
            Exec("DELETE FROM c WHERE key = " + Quote(Hex(child)));
        }
    }

    // The set of the source record through the relationship, its count and
    // its first record's name, against the model's children matching value.
    void CheckSet(DocumentRecord* d, const Key& source, uint8_t relation,
                  const std::string& value) {
        std::set<Key> model;
        std::set<std::string> names;
        // An empty value relates to nothing, even when there are children whose match value is
        // empty too.
        if (!value.empty())
            for (const auto& c : Rows("SELECT key, name FROM c WHERE m = " + Quote(value)))
                model.insert(FromHex(c[0])), names.insert(c[1]);
        RelationInstance* s = At(d, source);
        RelationInstance* related = nullptr;
        std::set<Key> ours;
        int32_t count = 0;
        if (OpenRelationByName(s, FieldKey(relation).data(), 1, &related) == 0) {
            ours = LevelKeys(related->levelSlot,
                             Key(related->levelPath.begin(),
                                 related->levelPath.begin() + related->levelPath[0] + 1));
            // The count is asked for separately from the keys, so a count kept from an earlier
            // step shows up even when the set itself is right.
            count = CountRelatedRecords(related);
        }
        EXPECT_EQ(ours, model) << "related to " << value;
        EXPECT_EQ(count, int32_t(model.size())) << "related to " << value;
        const std::string first = Read(s, Ref(d, kName, relation));
        // The set has no order of its own here, so the name of any matching child will do. With no
        // match the value read must be empty and not left over from a record that was related
        // before.
        EXPECT_TRUE(model.empty() ? first.empty() : names.count(first) == 1)
            << "first related to " << value << " reads " << first;
        CloseRelationInstance(&related);
        CloseRelationInstance(&s);
    }

    void CheckAll() {
        // Parents are checked through their relationship and children through the one to
        // themselves, so one changed child is seen from both files.
        for (const auto& row : Rows("SELECT key, name FROM p"))
            CheckSet(d_, FromHex(row[0]), kRelation, row[1]);
        for (const auto& row : Rows("SELECT key, name FROM c"))
            CheckSet(child_, FromHex(row[0]), kSelf, row[1]);
    }
};

TEST_F(RelatedSetModel, SetsFollowEveryEditWithoutClearingTheCache) {
    // Everything is checked after each step and the loop ends at the first failure, so the step
    // named in the trace is the one that caused it.
    for (int step = 1; step <= 150 && !HasFailure(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        Step();
        CheckAll();
    }
}

}  // namespace
