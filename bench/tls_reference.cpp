// Plain TLS 1.3 round trips with OpenSSL, the module's reference.
#include "tls_reference.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace tlsref {
namespace {

// One connection's state, shared by the functions below: StartServerAndConnect fills it, RoundTrip
// uses it and Stop resets it. The buffer holds a 4-byte header and at most 4624 bytes of payload.
SSL_CTX* g_client = nullptr;
SSL* g_ssl = nullptr;
int g_socket = -1;
pid_t g_server = -1;
std::vector<uint8_t> g_buffer(4 + 4624);

// SSL_read may return fewer bytes than asked, so this loops until n have arrived. False on a
// closed connection or an error, which is what ends the server's loop.
bool ReadAll(SSL* ssl, uint8_t* p, size_t n) {
    while (n > 0) {
        const int got = SSL_read(ssl, p, int(n));
        if (got <= 0) return false;
        p += got, n -= size_t(got);
    }
    return true;
}

void NoDelay(int s) {
    // With Nagle's algorithm off, a small frame leaves at once instead of waiting for an
    // acknowledgement.
    const int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// The server's life: one connection, frames echoed until it ends.
[[noreturn]] void Serve(int listener) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* x = X509_new();
    // The field counts from zero: 2 means X.509 version 3.
    X509_set_version(x, 2);
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("bench"), -1, -1, 0);
    // Self-signed: the issuer is the subject and the key signs its own certificate. The client
    // connects because it verifies nothing.
    X509_set_issuer_name(x, X509_get_subject_name(x));
    X509_sign(x, key, EVP_sha256());
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
    SSL_CTX_set_num_tickets(ctx, 0);
    SSL_CTX_use_certificate(ctx, x);
    SSL_CTX_use_PrivateKey(ctx, key);
    const int s = accept(listener, nullptr, nullptr);
    NoDelay(s);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, s);
    std::vector<uint8_t> frame(4 + 4624);
    if (SSL_accept(ssl) == 1) {
        while (ReadAll(ssl, frame.data(), 4)) {
            // The payload length is big-endian in bytes 2 and 3: 0x12, 0x10 gives 4624, the
            // largest accepted.
            const size_t n = size_t(frame[2]) << 8 | frame[3];
            if (n > 4624 || !ReadAll(ssl, frame.data() + 4, n)) break;
            frame[0] = 3;
            if (SSL_write(ssl, frame.data(), int(4 + n)) <= 0) break;
        }
    }
    // _exit skips the exit handlers and stdio buffers inherited from the parent through fork.
    _exit(0);
}

}  // namespace

bool StartServerAndConnect() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    // The port is left 0, so the system picks a free one; getsockname writes it into `at` for the
    // connect below. Listening before the fork lets the client connect even before the child
    // reaches accept.
    if (bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        return false;
    g_server = fork();
    if (g_server == 0) Serve(listener);
    close(listener);
    g_socket = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(g_socket, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return false;
    NoDelay(g_socket);
    g_client = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(g_client, TLS1_3_VERSION);
    SSL_CTX_set_verify(g_client, SSL_VERIFY_NONE, nullptr);
    g_ssl = SSL_new(g_client);
    SSL_set_fd(g_ssl, g_socket);
    return SSL_connect(g_ssl) == 1;
}

// `size` must not exceed 4624, the payload room in g_buffer. The echo overwrites the frame sent.
bool RoundTrip(size_t size) {
    g_buffer[0] = 2, g_buffer[1] = 0;
    g_buffer[2] = uint8_t(size >> 8), g_buffer[3] = uint8_t(size);
    if (SSL_write(g_ssl, g_buffer.data(), int(4 + size)) <= 0) return false;
    return ReadAll(g_ssl, g_buffer.data(), 4 + size);
}

void Stop() {
    // Shutting down comes before waitpid, since the server process exits only once its read fails.
    if (g_ssl) SSL_shutdown(g_ssl), SSL_free(g_ssl);
    if (g_socket >= 0) close(g_socket);
    SSL_CTX_free(g_client);
    if (g_server > 0) waitpid(g_server, nullptr, 0);
    g_ssl = nullptr, g_client = nullptr, g_socket = -1, g_server = -1;
}

}  // namespace tlsref
