// The administration requests (47 to 51) and the reading of their replies,
// each within the reply's length.
#include "app/files/server_admin.h"

#include <algorithm>
#include <cstring>

#include "app/slots/host_call.h"
#include "app/support/scrambling.h"

namespace admin {
namespace {

TestHooks g_hooks;

// Bytes of a request buffer: a whole transfer buffer, so that the
// exchange works in it and copies the password nowhere else.
constexpr size_t kBufferBytes = hostcall::kTransferBufferSize;
constexpr uint32_t kScrambleKey = 0;
constexpr int kMostParts = 255;  // continuation parts of one refresh

void Wipe(std::span<uint8_t> region) {
    volatile uint8_t* p = region.data();
    for (size_t i = 0; i < region.size(); ++i) p[i] = 0;
    if (g_hooks.wiped) g_hooks.wiped(region);
}

// One request: its buffer wiped whatever way it ends.
struct Request {
    std::array<uint8_t, kBufferBytes> b{};
    uint16_t length = 0;
    Request() = default;
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    ~Request() { Wipe(b); }
    // A length-prefixed text at `at`; the offset after it.
    size_t Put(size_t at, const uint8_t* text) {
        std::memcpy(b.data() + at, text, text[0] + 1u);
        return at + text[0] + 1u;
    }
    void Send(AdminRecord* r, uint8_t code) {
        if (g_hooks.sent) g_hooks.sent({b.data(), length});
        HostCall(b, r->slot, code, &length);
    }
    bool Refused() const { return length == 1 && b[0] == kRefused; }
    bool Done() const { return length >= 1 && b[0] == 0; }
};

// Reads a reply front to back; any read past its length fails.
struct Reader {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    bool Byte(uint8_t* v) {
        if (at >= bytes.size()) return false;
        *v = bytes[at++];
        return true;
    }
    bool Word(uint16_t* v) {
        if (at + 2 > bytes.size()) return false;
        *v = uint16_t(bytes[at] << 8 | bytes[at + 1]);
        at += 2;
        return true;
    }
    bool Name(HostName* name) {
        uint8_t n = 0;
        if (!Byte(&n) || at + n > bytes.size()) return false;
        *name = HostName{};
        (*name)[0] = std::min(n, net::kListNameMost);
        std::memcpy(name->data() + 1, bytes.data() + at, (*name)[0]);
        at += n;
        return true;
    }
    bool Skip(size_t n, const uint8_t** start) {
        if (at + n > bytes.size()) return false;
        *start = bytes.data() + at;
        at += n;
        return true;
    }
};

// More entries than the list holds overwrite its last one: the first
// most - 1 and the last are kept.
template <typename T>
void AddCapped(std::vector<T>* list, const T& entry, size_t most) {
    if (list->size() < most)
        list->push_back(entry);
    else if (most > 0)
        list->back() = entry;
}

void MarkBitmap(const uint8_t* bits, size_t count, uint8_t mark, Guest* g) {
    for (size_t byte = 0; byte < count; ++byte)
        for (size_t bit = 0; bit < 8; ++bit) {
            const size_t database = byte * 8 + bit;
            if (database < g->uses.size() && (bits[byte] >> bit & 1)) g->uses[database] = mark;
        }
}

bool ReadGuest(Reader* in, Guest* g) {
    uint8_t n = 0;
    const uint8_t* bits = nullptr;
    if (!in->Name(&g->name) || !in->Word(&g->connectedFor) || !in->Word(&g->idleFor) ||
        !in->Byte(&n) || !in->Skip(n, &bits))
        return false;
    MarkBitmap(bits, std::min<size_t>(n, kBitmapMost), kUses, g);
    uint8_t m = 0;
    if (!in->Byte(&m)) return false;
    if (m == 0xFF) {
        g->flag = true;
        return true;
    }
    if (!in->Skip(m, &bits)) return false;
    MarkBitmap(bits, std::min<size_t>(m, kBitmapMost), kUsesSecond, g);
    return true;
}

void ForgetLists(AdminRecord* r) {
    r->folders.clear();
    r->expanded.clear();
    r->databases.clear();
    r->guests.clear();
}

void CountGuestsOfDatabases(AdminRecord* r) {
    for (size_t d = 0; d < r->databases.size(); ++d) {
        uint8_t count = 0;
        for (const Guest& g : r->guests)
            if (d < g.uses.size() && g.uses[d] != 0 && count < 255) ++count;
        r->databases[d].guests = count;
    }
}

size_t PutPassword(Request* q, const AdminRecord& r, size_t at) {
    return q->Put(at, r.password.data());
}

}  // namespace

void SetTestHooks(TestHooks hooks) {
    g_hooks = hooks;
}

AdminRecord::~AdminRecord() {
    WipePassword();
}

void AdminRecord::WipePassword() {
    Wipe(password);
}

bool Probe(AdminRecord* r, bool* needsPassword, bool* refused) {
    *needsPassword = *refused = false;
    Request q;
    q.b[3] = kProbe;
    q.length = 8;
    q.Send(r, kLogin);
    if (q.length >= 4 && q.b[0] != 255) {
        r->level = q.b[1];
        const uint16_t most = uint16_t(q.b[2] << 8 | q.b[3]);
        r->maxGuests = std::clamp(most, kFewestGuests, kMostGuests);
    } else {
        r->maxGuests = kDefaultGuests;
        r->level = kDefaultLevel;
        q.b.fill(0);
        q.b[3] = kAskAdmission;
        q.length = 8;
        q.Send(r, kLogin);
    }
    if (q.length == 0 || (q.length == 1 && q.b[0] == kTransportFailed)) return false;
    *needsPassword = q.b[0] == 3;
    *refused = q.b[0] == 1;
    return !*needsPassword && !*refused;
}

bool LogIn(AdminRecord* r) {
    Request q;
    q.b[3] = kLogIn;
    PutPassword(&q, *r, 4);
    q.length = uint16_t(r->password[0] + 8);
    q.Send(r, kLogin);
    return q.Done();
}

bool ReadStateReply(AdminRecord* r, std::span<const uint8_t> reply, bool firstPart) {
    Reader in{reply};
    uint8_t continuation = 0, folders = 0, databases = 0, guests = 0;
    uint16_t generation = 0;
    if (!in.Byte(&continuation) || !in.Byte(&folders) || !in.Byte(&databases) ||
        !in.Byte(&guests) || !in.Word(&generation))
        return false;
    r->continuation = int8_t(continuation);
    if (r->continuation < 0) return true;
    // Another generation, or a first part that sends the lists again:
    // the lists are read afresh.
    if (generation != r->generation || (firstPart && (folders || databases || guests)))
        ForgetLists(r);
    r->generation = generation;
    for (uint8_t i = 0; i < folders; ++i) {
        HostName name{};
        if (!in.Name(&name)) return false;
        const bool kept = r->folders.size() < kMostEntries;
        AddCapped(&r->folders, name, kMostEntries);
        if (kept) r->expanded.push_back(false);
    }
    for (uint8_t i = 0; i < databases; ++i) {
        Database d;
        uint8_t place = 0;
        if (!in.Name(&d.name) || !in.Byte(&place)) return false;
        d.folder = place & 0x7F;
        d.flag = (place & 0x80) != 0;
        AddCapped(&r->databases, d, kMostEntries);
    }
    for (uint8_t i = 0; i < guests; ++i) {
        Guest g;
        if (!ReadGuest(&in, &g)) return false;
        AddCapped(&r->guests, g, r->maxGuests);
    }
    if (r->continuation == 0)
        for (uint16_t& number : r->usage)
            if (!in.Word(&number)) return false;
    return true;
}

void RefreshState(AdminRecord* r) {
    if (r->Over()) return;
    r->status = kRefreshing;
    uint8_t continuation = 0;
    for (int part = 0; part < kMostParts; ++part) {
        Request q;
        q.b[3] = uint8_t(r->statistic + (r->level > 3 ? 64 : 0));
        q.b[4] = uint8_t(r->generation >> 8);
        q.b[5] = uint8_t(r->generation);
        const size_t end = PutPassword(&q, *r, 6);
        q.b[end] = continuation;
        q.length = uint16_t(r->password[0] + 8);
        q.Send(r, kState);
        if (q.Refused()) {
            r->status = kRefused;
            return;
        }
        if (q.length == 0 || (q.length == 1 && q.b[0] == kTransportFailed)) {
            r->status = kNoReply;
            return;
        }
        const bool whole = ReadStateReply(r, {q.b.data(), q.length}, part == 0);
        CountGuestsOfDatabases(r);
        if (r->continuation < 0) {
            r->status = uint8_t(r->continuation);
            return;
        }
        if (!whole || r->continuation == 0) break;
        continuation = uint8_t(r->continuation);
    }
    r->status = 0;
}

bool SendCommand(AdminRecord* r, int16_t command, const uint8_t* message) {
    static const uint8_t kEmpty[1] = {0};
    Request q;
    q.b[3] = command == 5 ? 1 : 0;
    q.b[4] = r->selectedDatabase;
    q.b[5] = r->selectedGuest;
    size_t at = PutPassword(&q, *r, 6);
    const uint8_t* place = kEmpty;
    if (r->selectedGuest == 255 && r->selectedDatabase >= 1 &&
        r->selectedDatabase <= r->folders.size())
        place = r->folders[r->selectedDatabase - 1u].data();
    else if (r->selectedGuest != 255 && r->selectedDatabase >= 1 &&
             r->selectedDatabase <= r->databases.size())
        place = r->databases[r->selectedDatabase - 1u].name.data();
    const uint8_t* guest = kEmpty;
    if (r->selectedGuest >= 1 && r->selectedGuest != 255 && r->selectedGuest <= r->guests.size())
        guest = r->guests[r->selectedGuest - 1u].name.data();
    at = q.Put(at, place);
    at = q.Put(at, guest);
    at = q.Put(at, message ? message : kEmpty);
    if (command != 5) q.b[at++] = r->minutes;
    q.length = uint16_t(at);
    q.Send(r, kCommand);
    if (q.Refused()) r->status = kRefused;
    return !q.Refused() && q.Done();
}

bool ListServerFiles(AdminRecord* r, std::vector<HostName>* files) {
    files->clear();
    Request q;
    PutPassword(&q, *r, 6);
    q.length = uint16_t(r->password[0] + 7);
    q.Send(r, kListFiles);
    if (q.Refused()) {
        r->status = kRefused;
        return false;
    }
    return ReadFileList({q.b.data(), q.length}, files);
}

bool ReadFileList(std::span<const uint8_t> reply, std::vector<HostName>* files) {
    files->clear();
    Reader in{reply};
    uint8_t count = 0;
    if (!in.Byte(&count)) return false;
    for (uint8_t i = 0; i < count; ++i) {
        HostName name{};
        if (!in.Name(&name)) break;
        files->push_back(name);
    }
    return true;
}

bool OpenServerFile(AdminRecord* r, const uint8_t* name) {
    Request q;
    const size_t at = PutPassword(&q, *r, 4);
    q.Put(at, name);
    q.length = uint16_t(8 + r->password[0] + name[0]);
    q.Send(r, kOpenFile);
    if (q.Refused()) r->status = kRefused;
    return !q.Refused() && q.Done();
}

void ScramblePassword(AdminRecord* r, const uint8_t* typed) {
    std::array<uint8_t, 256> scrambled{};
    ScramblePString(typed, scrambled.data(), kScrambleKey);
    r->password.fill(0);
    r->password[0] = std::min<uint8_t>(scrambled[0], kPasswordMost);
    std::memcpy(r->password.data() + 1, scrambled.data() + 1, r->password[0]);
    Wipe(scrambled);
}

}  // namespace admin
