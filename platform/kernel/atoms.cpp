// The process's atom tables, the global one and the local one (two tables
// that never see each other's strings): slot i holds string atom
// MAXINTATOM + i.
#include "win/atoms.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "plat/control.h"
#include "text/case_fold.h"
#include "win/errors.h"
#include "win/local_atoms.h"

namespace {

constexpr size_t kMaxLength = 255;
constexpr size_t kSlots = 0x10000 - MAXINTATOM;

struct Slot {
    std::string text;
    unsigned refs = 0;  // 0: free
};

struct Table {
    std::mutex mu;
    std::vector<Slot> slots;
    size_t limit = kSlots;  // string atoms the table may hold (plat::LimitAtomTable)
};

Table& TheTable() {
    static Table* t = new Table;
    return *t;
}

Table& LocalTable() {
    static Table* t = new Table;
    return *t;
}

// What a name given to the calls stands for.
struct Name {
    DWORD error = ERROR_SUCCESS;  // the name is unusable
    ATOM integer = 0;             // an integer atom
    std::string_view text;        // else a string
};

Name Bad(DWORD error) {
    Name n;
    n.error = error;
    return n;
}

Name Integer(unsigned long value) {
    if (value == 0 || value >= MAXINTATOM) return Bad(ERROR_INVALID_PARAMETER);
    Name n;
    n.integer = static_cast<ATOM>(value);
    return n;
}

Name Parse(LPCSTR s) {
    if (IS_INTRESOURCE(s)) return Integer(LOWORD(s));
    std::string_view text(s);
    if (text.size() > 1 && text[0] == '#' && text.find_first_not_of("0123456789", 1) == text.npos) {
        unsigned long n = 0;
        for (char c : text.substr(1)) {
            n = n * 10 + static_cast<unsigned>(c - '0');
            if (n >= MAXINTATOM) return Bad(ERROR_INVALID_PARAMETER);  // before it overflows
        }
        return Integer(n);
    }
    if (text.empty()) return Bad(ERROR_INVALID_NAME);
    if (text.size() > kMaxLength) return Bad(ERROR_INVALID_PARAMETER);
    Name n;
    n.text = text;
    return n;
}

// The slot holding the text; caller holds the lock.
Slot* FindText(Table& t, std::string_view text) {
    for (Slot& s : t.slots)
        if (s.refs && plat::EqualNoCase(s.text, text)) return &s;
    return nullptr;
}

ATOM AtomOf(const Table& t, const Slot& s) {
    return static_cast<ATOM>(MAXINTATOM + (&s - t.slots.data()));
}

// The live slot of a string atom, or nullptr; caller holds the lock.
Slot* SlotOf(Table& t, ATOM atom) {
    if (atom < MAXINTATOM) return nullptr;
    size_t i = atom - MAXINTATOM;
    return i < t.slots.size() && t.slots[i].refs ? &t.slots[i] : nullptr;
}

ATOM Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

ATOM AddAtomIn(Table& t, LPCSTR lpString) {
    Name n = Parse(lpString);
    if (n.error) return Fail(n.error);
    if (n.integer) return n.integer;
    std::lock_guard lock(t.mu);
    if (Slot* s = FindText(t, n.text)) {
        ++s->refs;
        return AtomOf(t, *s);
    }
    auto live = std::count_if(t.slots.begin(), t.slots.end(), [](const Slot& s) { return s.refs; });
    if (static_cast<size_t>(live) >= t.limit) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    Slot* free = nullptr;
    for (Slot& s : t.slots)
        if (!s.refs) {
            free = &s;
            break;
        }
    if (!free) {
        if (t.slots.size() == kSlots) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        free = &t.slots.emplace_back();
    }
    free->text = n.text;
    free->refs = 1;
    return AtomOf(t, *free);
}

ATOM FindAtomIn(Table& t, LPCSTR lpString) {
    Name n = Parse(lpString);
    if (n.error) return Fail(n.error);
    if (n.integer) return n.integer;
    std::lock_guard lock(t.mu);
    if (Slot* s = FindText(t, n.text)) return AtomOf(t, *s);
    return Fail(ERROR_FILE_NOT_FOUND);
}

UINT AtomNameIn(Table& t, ATOM nAtom, LPSTR lpBuffer, int nSize) {
    if (!lpBuffer || nSize <= 0) return Fail(ERROR_INVALID_PARAMETER);
    std::string text;
    if (nAtom == 0) return Fail(ERROR_INVALID_PARAMETER);
    if (nAtom < MAXINTATOM) {
        text = "#" + std::to_string(nAtom);
    } else {
        std::lock_guard lock(t.mu);
        Slot* s = SlotOf(t, nAtom);
        if (!s) return Fail(ERROR_INVALID_HANDLE);
        text = s->text;
    }
    size_t n = text.size();
    if (n >= static_cast<size_t>(nSize)) {
        n = static_cast<size_t>(nSize) - 1;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(lpBuffer, text.data(), n);
    lpBuffer[n] = '\0';
    return static_cast<UINT>(n);
}

ATOM DeleteAtomIn(Table& t, ATOM nAtom) {
    if (nAtom < MAXINTATOM) return 0;
    std::lock_guard lock(t.mu);
    Slot* s = SlotOf(t, nAtom);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nAtom;
    }
    if (--s->refs == 0) s->text.clear();
    return 0;
}

}  // namespace

void plat::LimitAtomTable(unsigned strings) {
    Table& t = TheTable();
    std::lock_guard lock(t.mu);
    t.limit = std::min<size_t>(strings, kSlots);
}

extern "C" {

ATOM WINAPI GlobalAddAtomA(LPCSTR lpString) {
    return AddAtomIn(TheTable(), lpString);
}

ATOM WINAPI GlobalFindAtomA(LPCSTR lpString) {
    return FindAtomIn(TheTable(), lpString);
}

UINT WINAPI GlobalGetAtomNameA(ATOM nAtom, LPSTR lpBuffer, int nSize) {
    return AtomNameIn(TheTable(), nAtom, lpBuffer, nSize);
}

ATOM WINAPI GlobalDeleteAtom(ATOM nAtom) {
    return DeleteAtomIn(TheTable(), nAtom);
}

ATOM WINAPI AddAtomA(LPCSTR lpString) {
    return AddAtomIn(LocalTable(), lpString);
}

ATOM WINAPI FindAtomA(LPCSTR lpString) {
    return FindAtomIn(LocalTable(), lpString);
}

UINT WINAPI GetAtomNameA(ATOM nAtom, LPSTR lpBuffer, int nSize) {
    return AtomNameIn(LocalTable(), nAtom, lpBuffer, nSize);
}

ATOM WINAPI DeleteAtom(ATOM nAtom) {
    return DeleteAtomIn(LocalTable(), nAtom);
}

}  // extern "C"
