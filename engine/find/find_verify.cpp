// Terms that are verified against the records' values: quoted phrases
// (anywhere in a value) and whole-value patterns ("=="). The index narrows
// the candidates first; the values are compared in their display-case form
// (map A of the field's character table: case folded, accents kept).
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "engine/character_tables.h"
#include "files/host_callbacks.h"
#include "find/find_internal.h"
#include "index/index_cursor.h"

namespace engine {

namespace {

constexpr uint8_t kRecordsLevel = 5;     // 5/R: the level of record R
constexpr size_t kWorkingBytes = 66056;  // a joined value and what is read with it

// Reads the values of the find's field in records, every repetition and
// values kept in pieces joined, in display-case form.
class FieldValues {
  public:
    explicit FieldValues(const FindScope& s)
        : s_(s), buffer_(new (std::nothrow) uint8_t[kWorkingBytes]) {}
    bool ok() const { return buffer_ != nullptr; }

    // Calls `take` with each value of record R until it answers true;
    // whether one did. A record without its level is reported to the host.
    template <typename Take>
    bool Any(const std::string& record, Take take) {
        switch (InLeaves(record, take)) {
            case Read::kTaken:
                return true;
            case Read::kNone:
                return false;
            case Read::kMissing: {
                const FileRecord* file = LocalGetFilePtr(s_.file);
                ReportToHost(kErrFindTree, file ? file->spec : nullptr);
                return false;
            }
            case Read::kPieces:
                break;
        }
        KeyPath level;
        level.Byte(kRecordsLevel)
            .Put(reinterpret_cast<const uint8_t*>(record.data()), record.size());
        if (!LocalGetPtr(s_.file, level.data(), rec_.get())) return false;
        uint16_t length = 0;
        if (LocalGet(rec_.get(), s_.field, buffer_.get(), &length) && take(Value(length)))
            return true;
        uint8_t key[kKeyRoom];
        uint8_t id[256];
        while (LocalNext(rec_.get(), key, buffer_.get(), &length)) {
            FieldIdOf(key, id);
            if (CompareWords(id + 1, s_.field + 1) != 0) return false;
            if (take(Value(length))) return true;
        }
        return false;
    }

  private:
    struct Span {
        const uint8_t* bytes;
        size_t n;
    };
    enum class Read { kTaken, kNone, kMissing, kPieces };

    // The field's values read in one pass over the record's level, as they
    // lie in the leaves; a value kept in pieces is left to the record calls.
    template <typename Take>
    Read InLeaves(const std::string& record, Take take) {
        tree::Path rel;
        tree::AddSegment(&rel, &kRecordsLevel, 1);
        tree::AddSegment(&rel, reinterpret_cast<const uint8_t*>(record.data()), int(record.size()));
        LevelCursor values(s_.file, rel);
        if (!values.Seek(s_.field + 2, s_.field[1])) return Read::kMissing;
        uint8_t key[kKeyRoom];
        uint8_t id[256];
        while (values.Next()) {
            values.KeyOut(key);
            FieldIdOf(key, id);
            if (CompareWords(id + 1, s_.field + 1) != 0) return Read::kNone;
            if (values.state() == kEntrySubLevel) return Read::kPieces;
            if (take(Mapped(values.CopyValue(buffer_.get())))) return Read::kTaken;
        }
        return Read::kNone;
    }
    // The first n bytes of the buffer in display-case form.
    Span Mapped(size_t n) {
        uint8_t* v = buffer_.get();
        const uint8_t* mapA = s_.ctx->table + kCharDisplayCase;
        for (size_t i = 0; i < n; ++i) v[i] = mapA[v[i]];
        return {v, n};
    }
    // The value just read by rec_ (joined when kept in pieces), mapped.
    Span Value(uint16_t length) {
        uint8_t* v = buffer_.get();
        size_t n = length;
        if (length == 0 && v[0] == kStateLevel)
            n = ReadPieces(rec_.get(), pieces_.get(), v, kJoinedValueRoom);
        else if (length == 0)
            n = 0;
        return Mapped(n);
    }

    const FindScope& s_;
    std::unique_ptr<uint8_t[]> buffer_;
    TempHandle rec_, pieces_;
};

// The candidates narrowed by the words: each looked up exactly, the last as
// a prefix (not a phrase entry); `skipFirst` leaves the first word out. An
// empty `looked` means no word was looked up.
Hits Candidates(const FindScope& s, const std::vector<std::vector<uint8_t>>& words, bool skipFirst,
                KeySet& out, bool& looked) {
    looked = false;
    for (size_t i = skipFirst ? 1 : 0; i < words.size(); ++i) {
        KeySet found;
        Hits r;
        if (i + 1 == words.size()) {
            uint8_t prefix[kKeyRoom];
            std::memcpy(prefix, words[i].data(), words[i].size());
            prefix[++prefix[0]] = kWildcardRun;
            r = WildcardScan(s, prefix, found, looked ? &out : nullptr);
        } else {
            r = RangeScan(s, words[i].data(), words[i].data(), true, found,
                          looked ? &out : nullptr);
        }
        if (!r.result.ok()) return r;
        // Scanned within the candidates so far: what it found is what they
        // have in common with the word's records.
        Normalize(found);
        out.swap(found);
        looked = true;
        if (out.empty()) return Hits::Of(false);
    }
    return Hits::Of(true);
}

// Keeps the candidates for which some value of the field passes `test`.
template <typename Test>
Hits Verify(const FindScope& s, KeySet& candidates, bool looked, Test test, KeySet& out) {
    if (!looked) static_cast<void>(AllRecords(s, candidates));  // none: nothing to keep
    FieldValues values(s);
    if (!values.ok()) return {kFindNoMemory};
    const size_t before = out.size();
    for (const std::string& r : candidates)
        if (values.Any(r, test)) out.push_back(r);
    return Hits::Of(out.size() > before);
}

// The raw characters of a "==" pattern before its first wildcard, quotes
// taken away (a doubled quote inside quotes is one quote).
std::vector<uint8_t> LiteralPrefix(const uint8_t* text, size_t n) {
    std::vector<uint8_t> out;
    bool quoted = false;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = text[i];
        if (IsFindQuote(c)) {
            if (quoted && i + 1 < n && IsFindQuote(text[i + 1]))
                out.push_back(c), ++i;
            else
                quoted = !quoted;
        } else if (!quoted && (c == '*' || c == '@')) {
            break;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

Hits PhraseTerm(const FindScope& s, const uint8_t* span, size_t n, KeySet& out) {
    size_t i = 0;
    const bool star = n > 0 && span[0] == '*';
    if (star) ++i;
    std::vector<uint8_t> phrase;
    for (++i; i < n; ++i) {  // past the opening quote
        if (!IsFindQuote(span[i])) {
            phrase.push_back(span[i]);
        } else if (i + 1 < n && IsFindQuote(span[i + 1])) {
            phrase.push_back(span[i++]);
        } else {
            break;
        }
    }
    const auto words = WordsOf(s.ctx, phrase.data(), phrase.size(), false);
    const bool skipFirst = star && !phrase.empty() && phrase[0] != ' ';
    KeySet candidates;
    bool looked = false;
    const Hits r = Candidates(s, words, skipFirst, candidates, looked);
    if (!r.Found()) return r;

    const uint8_t* mapA = s.ctx->table + kCharDisplayCase;
    for (uint8_t& c : phrase) c = mapA[c];
    const SkipSearch search(phrase.data(), phrase.size());
    return Verify(
        s, candidates, looked, [&](auto v) { return search.In(v.bytes, v.n); }, out);
}

Hits WholeWordsTerm(const FindScope& s, KeySet& candidates,
                    const std::vector<std::vector<uint8_t>>& words, bool prefix, KeySet& out) {
    // The values come in display case, which breaks into the same index
    // words as the value typed.
    const auto holds = [&](const std::vector<std::vector<uint8_t>>& held,
                           const std::vector<uint8_t>& w) {
        return std::any_of(held.begin(), held.end(), [&](const std::vector<uint8_t>& h) {
            return prefix ? h[0] >= w[0] && std::memcmp(h.data() + 1, w.data() + 1, w[0]) == 0
                          : h == w;
        });
    };
    return Verify(
        s, candidates, true,
        [&](auto v) {
            const auto held = WordsOf(s.ctx, v.bytes, v.n, false, true);
            return std::all_of(words.begin(), words.end(),
                               [&](const std::vector<uint8_t>& w) { return holds(held, w); });
        },
        out);
}

Hits WholeValueTerm(const FindScope& s, const uint8_t* span, size_t n, KeySet& out) {
    Pattern pattern;
    if (const Result r = CompileWholePattern(span, n, s.ctx->table + kCharDisplayCase, pattern);
        !r.ok())
        return {r};
    // Only an empty pattern finds the empty fields. A pattern without words
    // ("*", a blank, "-") is matched as typed like any other: "==*" finds
    // every value, "==-" the values that are exactly "-".
    if (pattern.empty()) return EmptyFields(s, out);

    // Tables whose contractions do not list every case of their pairs could
    // break a value and a pattern equal in display case into different
    // words: their candidates are not narrowed.
    KeySet candidates;
    bool looked = false;
    if (s.ctx->table[kCharContractions] == 0) {
        const std::vector<uint8_t> prefix = LiteralPrefix(span, n);
        const auto words = WordsOf(s.ctx, prefix.data(), prefix.size(), false);
        const Hits r = Candidates(s, words, false, candidates, looked);
        if (!r.Found()) return r;
    }
    return Verify(
        s, candidates, looked, [&](auto v) { return MatchPattern(pattern, v.bytes, v.n); }, out);
}

}  // namespace engine
