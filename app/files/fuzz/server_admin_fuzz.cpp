// Fuzz target: the replies a database server sends its remote
// administration. Tag bit 0 clear: the body is a refresh, the state
// replies each after a length byte (one cut short takes what is left),
// read into one record as a refresh reads them, the server's guest limit
// picked by tag bits 1 and 2; set: the body is the reply listing the
// server's files. Each reply is read from a buffer of exactly its length. The lists never pass their limits, names never their 31
// characters, and a guest's table marks only the two uses.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/files/server_admin.h"
#include "fuzz_target.h"

const long kFuzzReplayRuns = 20000;

namespace {

constexpr uint16_t kGuestLimits[] = {admin::kFewestGuests, admin::kDefaultGuests,
                                     admin::kMostGuests, 1};

void Fail(const char* what) {
    std::fprintf(stderr, "server reply: %s\n", what);
    std::abort();
}

void CheckName(const HostName& name) {
    if (name[0] > net::kListNameMost) Fail("a name past its room");
}

void Check(const admin::AdminRecord& r) {
    if (r.folders.size() > admin::kMostEntries || r.databases.size() > admin::kMostEntries ||
        r.guests.size() > r.maxGuests)
        Fail("a list past its limit");
    if (r.expanded.size() != r.folders.size()) Fail("folders and their states differ");
    for (const HostName& f : r.folders) CheckName(f);
    for (const admin::Database& d : r.databases) {
        CheckName(d.name);
        if (d.folder > 0x7F) Fail("a folder number with the flag bit");
    }
    for (const admin::Guest& g : r.guests) {
        CheckName(g.name);
        for (uint8_t use : g.uses)
            if (use > admin::kUsesSecond) Fail("a use that is no use");
    }
}

void ReadRefresh(uint8_t tag, const uint8_t* data, size_t size) {
    admin::AdminRecord r;
    r.maxGuests = kGuestLimits[(tag >> 1) & 3];
    size_t at = 0;
    for (bool first = true; at < size; first = false) {
        const size_t length = std::min<size_t>(data[at], size - at - 1);
        ++at;
        std::unique_ptr<uint8_t[]> reply(new uint8_t[length ? length : 1]);
        std::copy_n(data + at, length, reply.get());
        at += length;
        const bool whole = admin::ReadStateReply(&r, {reply.get(), length}, first);
        Check(r);
        if (r.continuation <= 0 || !whole) break;
    }
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    // One folder, one database in it, one guest using it: the whole state.
    const std::vector<uint8_t> whole = {
        0,   1,   1,   1, 0, 7, 3, 'F', 'o', 'l', 4, 'B', 'o', 'o', 'k', 0x81, 3, 'A', 'n',
        'n', 0,   5,   0, 1, 1, 1, 1,   2,   0,   1, 0,   2,   0,   3,   0,    0, 0};
    std::vector<uint8_t> single = {uint8_t(whole.size())};
    single.insert(single.end(), whole.begin(), whole.end());
    // The same lists in two replies: the first continued.
    const std::vector<uint8_t> continued = {
        16, 1, 1, 1, 0, 0, 9, 3, 'F', 'o', 'l', 4, 'B', 'o', 'o', 'k', 1,  //
        23, 0, 0, 0, 1, 0, 9, 3, 'B', 'e', 'n', 0, 1, 0, 0, 1, 1, 0xFF, 0, 1, 0, 0, 0, 0};
    return {
        Tagged(0, single),
        Tagged(2, continued),
        Tagged(4, {6, 0x93, 0, 0, 0, 0, 1}),
        Tagged(1, {2, 4, 'O', 'n', 'e', '.', 3, 'T', 'w', 'o'}),
    };
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1) {
        const std::vector<uint8_t> reply(data + 1, data + size);
        std::vector<HostName> files;
        admin::ReadFileList(reply, &files);
        if (files.size() > 255) Fail("more files than the count allows");
        for (const HostName& f : files) CheckName(f);
        return 0;
    }
    ReadRefresh(data[0], data + 1, size - 1);
    return 0;
}
