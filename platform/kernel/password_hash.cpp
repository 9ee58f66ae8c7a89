// Argon2id through libsodium, and random bytes from getrandom.
#include "plat/password_hash.h"

#include <sodium.h>
#include <sys/random.h>

#include <cerrno>

namespace plat {

namespace {

bool Ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

bool SystemRandomBytes(std::span<uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = getrandom(out.data() + done, out.size() - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(got);
    }
    return true;
}

bool HashPasswordArgon2id(std::span<const uint8_t> input,
                          std::span<const uint8_t, kPasswordSaltBytes> salt, uint32_t timeCost,
                          uint32_t memoryKiB, std::span<uint8_t, kPasswordHashBytes> out) {
    static_assert(kPasswordSaltBytes == crypto_pwhash_SALTBYTES);
    if (!Ready()) return false;
    return crypto_pwhash(out.data(), out.size(), reinterpret_cast<const char*>(input.data()),
                         input.size(), salt.data(), timeCost, size_t(memoryKiB) * 1024u,
                         crypto_pwhash_ALG_ARGON2ID13) == 0;
}

}  // namespace plat
