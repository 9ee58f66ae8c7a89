// Fuzz target: the bytes of a stored password record as a file gives them
// (tag 0), and the two sides of request 57 as a peer sends them (tag 1 the
// guest's request to a host, tag 2 the host's reply to a guest). Nothing
// may read past the bytes given; what is accepted must hold what its form
// allows.
#include <cstdlib>

#include "app/files/access_privileges.h"
#include "app/files/password_request.h"
#include "fuzz_target.h"

const long kFuzzReplayRuns = 200000;

std::vector<FuzzInput> FuzzSeeds() {
    std::vector<uint8_t> hashed(77, 0);
    hashed[0] = 76, hashed[1] = 1, hashed[3] = 0x07, hashed[7] = 2, hashed[10] = 0x4C,
    hashed[12] = 1;
    std::vector<uint8_t> scrambled(41, 0x33);
    scrambled[0] = 40, scrambled[4] = 4;
    return {
        Tagged(0, hashed),
        Tagged(0, scrambled),
        Tagged(1, {0, 0, 57, 0, 0x80, 4, 'B', 'o', 's', 's'}),
        Tagged(1, {0, 0, 57, 1, 3, 'o', 'l', 'd', 3, 'n', 'e', 'w'}),
        Tagged(2, {0, 0, 0xFF, 0x07, 2, 0, 1}),
        Tagged(2, {1, 0, 0, 0, 1}),
    };
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The body in a buffer of its own size, so that any read past it is seen.
    const std::vector<uint8_t> body(data + 1, data + size);
    switch (data[0] % 3) {
        case 0:
            if (const auto r = ParsePasswordRecord(body)) {
                if (r->form == StoredPassword::Form::kHashed &&
                    (r->timeCost < kHashTimeMin || r->timeCost > kHashTimeMax ||
                     r->memoryKiB < kHashMemoryMinKiB || r->memoryKiB > kHashMemoryMaxKiB))
                    std::abort();
                if (r->form == StoredPassword::Form::kScrambled &&
                    (r->typed[0] > kPasswordMaxLength || r->upper[0] != r->typed[0]))
                    std::abort();
            }
            break;
        case 1:
            if (const auto r = DecodeAdmissionRequest(body))
                if (r->text[0] > kPasswordMaxLength || r->newText[0] > kPasswordMaxLength)
                    std::abort();
            break;
        default: {
            AdmissionReply reply;
            if (DecodeAdmissionReply(body, &reply) && reply.entryKey[0] >= reply.entryKey.size())
                std::abort();
            break;
        }
    }
    return 0;
}
