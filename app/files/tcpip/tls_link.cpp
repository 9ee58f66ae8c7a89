// TLS through OpenSSL's memory BIOs.
#include "tls_link.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tcpnet {
namespace {

// The certificate's life: long enough never to matter, since guests pin
// the key itself.
constexpr long kCertificateSeconds = 20L * 365 * 24 * 3600;

// Binds an OpenSSL free function at compile time, so the pointers below carry no extra state and
// release their object on every early return.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509, X509_free>>;

// The BIO only lends a pointer into its own buffer, so the text is copied out before the caller's
// BIO is freed.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, size_t(n)) : std::string();
}

// The BIO reads straight from the string's memory without copying it, so the string must outlive
// the BIO and stay unchanged.
Bio ReadBio(const std::string& text) {
    return Bio(BIO_new_mem_buf(text.data(), int(text.size())));
}

// The key log named when the last context was made.
std::string g_keyLog;

void WriteKeyLog(const SSL*, const char* line) {
    if (g_keyLog.empty()) return;
    if (FILE* f = std::fopen(g_keyLog.c_str(), "a")) {
        std::fprintf(f, "%s\n", line);
        std::fclose(f);
    }
}

SSL_CTX* NewContext(const SSL_METHOD* method) {
    SSL_CTX* context = SSL_CTX_new(method);
    if (!context) return nullptr;
    SSL_CTX_set_min_proto_version(context, TLS1_3_VERSION);
    SSL_CTX_set_max_proto_version(context, TLS1_3_VERSION);
    // No tickets: a guest connects anew each time and pins each time.
    SSL_CTX_set_num_tickets(context, 0);
    const char* keyLog = std::getenv("QX_TLS_KEYLOG");
    // Both contexts share this one path, and each new context overwrites it.
    g_keyLog = keyLog ? keyLog : "";
    if (!g_keyLog.empty()) SSL_CTX_set_keylog_callback(context, WriteKeyLog);
    return context;
}

// Answers 1 whatever the chain check found, since a self-signed certificate has no issuer to vouch
// for it. The decision falls later, when OpenConnection passes PeerFingerprint to Trusted before
// it sends its hello.
int AcceptAnyCertificate(int, X509_STORE_CTX*) {
    return 1;
}

}  // namespace

// Answers the private key followed by the certificate as one PEM text, or an empty string on
// failure. The order matters: HostContext and PemFingerprint read the key first, and a certificate
// standing before it would be skipped.
std::string MakeHostIdentity() {
    Key key(EVP_EC_gen("P-256"));
    Certificate certificate(X509_new());
    if (!key || !certificate) return {};
    X509* x = certificate.get();
    uint8_t serial[8];
    if (RAND_bytes(serial, sizeof serial) != 1) return {};
    uint64_t number = 0;
    for (uint8_t b : serial) number = number << 8 | b;
    // X.509 versions count from zero, so 2 means version 3.
    X509_set_version(x, 2);
    // The shift clears the top bit, so the serial fits 63 bits: eight bytes of FF become
    // 7FFFFFFFFFFFFFFF.
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(x), number >> 1);
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), kCertificateSeconds);
    X509_set_pubkey(x, key.get());
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("sharing host"), -1, -1, 0);
    X509_set_issuer_name(x, name);
    // Signing comes last because the signature covers every field set above. Success is the
    // signature's length, not 1, hence the test against zero.
    if (X509_sign(x, key.get(), EVP_sha256()) <= 0) return {};
    Bio out(BIO_new(BIO_s_mem()));
    if (!out ||
        PEM_write_bio_PrivateKey(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
            1 ||
        PEM_write_bio_X509(out.get(), x) != 1)
        return {};
    return BioText(out.get());
}

SSL_CTX* HostContext(const std::string& pem) {
    Bio in = ReadBio(pem);
    Key key(in ? PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr) : nullptr);
    // Reads on from where the key ended in the same BIO.
    Certificate certificate(key ? PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!certificate) return nullptr;
    SSL_CTX* context = NewContext(TLS_server_method());
    if (!context) return nullptr;
    // The context takes its own references to both objects, so the local owners may let go on
    // return.
    if (SSL_CTX_use_certificate(context, certificate.get()) != 1 ||
        SSL_CTX_use_PrivateKey(context, key.get()) != 1 ||
        SSL_CTX_check_private_key(context) != 1) {
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

SSL_CTX* GuestContext() {
    SSL_CTX* context = NewContext(TLS_client_method());
    if (context) SSL_CTX_set_verify(context, SSL_VERIFY_PEER, AcceptAnyCertificate);
    return context;
}

// Null is allowed, which StopEverything relies on when no context was made.
void FreeContext(SSL_CTX* context) {
    SSL_CTX_free(context);
}

namespace {
// The digest covers the whole encoded certificate, not the key alone, so a new certificate over
// the same key gets another fingerprint. The text is 7 + 64 = 71 characters, which with a final
// zero fills the 72 bytes of TcpHostFingerprint.
std::string Fingerprint(X509* x) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!x || X509_digest(x, EVP_sha256(), digest, &n) != 1) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string text = "sha256:";
    for (unsigned i = 0; i < n; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}
}  // namespace

std::string PemFingerprint(const std::string& pem) {
    Bio in = ReadBio(pem);
    Key key(in ? PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr) : nullptr);
    Certificate certificate(key ? PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr) : nullptr);
    return Fingerprint(certificate.get());
}

TlsLink::~TlsLink() {
    SSL_free(ssl_);
}

bool TlsLink::Start(SSL_CTX* context, bool host) {
    ssl_ = context ? SSL_new(context) : nullptr;
    if (!ssl_) return false;
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    if (!in || !out) {
        BIO_free(in);
        BIO_free(out);
        return false;
    }
    // An empty memory BIO asks for more rather than ending the stream.
    BIO_set_mem_eof_return(in, -1);
    // From here the SSL object owns both BIOs and SSL_free releases them; before this they must be
    // freed by hand.
    SSL_set_bio(ssl_, in, out);
    if (host)
        SSL_set_accept_state(ssl_);
    else
        SSL_set_connect_state(ssl_);
    return true;
}

void TlsLink::PutCipher(const uint8_t* bytes, size_t length) {
    if (ssl_ && length) BIO_write(SSL_get_rbio(ssl_), bytes, int(length));
}

// Answers 1 when done, 0 when the peer's bytes are still needed, -1 on failure. Whatever it
// produces waits in the outgoing BIO until TakeCipher, so a guest's first call answers 0 yet
// leaves bytes to send.
int TlsLink::Handshake() {
    if (!ssl_) return -1;
    const int r = SSL_do_handshake(ssl_);
    if (r == 1) return 1;
    const int error = SSL_get_error(ssl_, r);
    return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ? 0 : -1;
}

bool TlsLink::ReadPlain(std::vector<uint8_t>& out) {
    if (!ssl_) return false;
    uint8_t buffer[16384];
    for (;;) {
        const int n = SSL_read(ssl_, buffer, sizeof buffer);
        if (n > 0) {
            out.insert(out.end(), buffer, buffer + n);
            continue;
        }
        const int error = SSL_get_error(ssl_, n);
        // Running out of input is the normal end and answers true. The peer's orderly TLS close
        // answers false just as an error does, and what was read before stays in out.
        return error == SSL_ERROR_WANT_READ;
    }
}

bool TlsLink::WritePlain(const uint8_t* bytes, size_t length) {
    return ssl_ && SSL_write(ssl_, bytes, int(length)) == int(length);
}

void TlsLink::TakeCipher(std::vector<uint8_t>& out) {
    if (!ssl_) return;
    BIO* bio = SSL_get_wbio(ssl_);
    const size_t n = BIO_ctrl_pending(bio);
    if (n == 0) return;
    // Appends after bytes not yet sent: with 10 held and 50 pending, out grows to 60 and the read
    // starts at offset 10.
    const size_t at = out.size();
    out.resize(at + n);
    const int read = BIO_read(bio, out.data() + at, int(n));
    out.resize(at + size_t(read > 0 ? read : 0));
}

std::string TlsLink::PeerFingerprint() const {
    if (!ssl_) return {};
    // This call hands over a reference of its own, hence the free below. Without a certificate x
    // is null and the text empty, which Trusted refuses.
    X509* x = SSL_get1_peer_certificate(ssl_);
    std::string text = Fingerprint(x);
    X509_free(x);
    return text;
}

}  // namespace tcpnet
