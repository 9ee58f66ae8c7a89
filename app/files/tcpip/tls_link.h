// TLS 1.3 over memory buffers: the socket's bytes go in, the plain bytes
// come out, and what TLS has to send is taken out for the socket. The
// host's key pair and self-signed certificate, and a certificate's SHA-256.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ssl_st;
struct ssl_ctx_st;

namespace tcpnet {

// The host's key and certificate in PEM (key first); empty when they cannot
// be made.
std::string MakeHostIdentity();
// Contexts for TLS 1.3 only. The host's from its PEM (null when unusable);
// the guest's accepts any certificate: its caller pins the fingerprint
// before a byte of its own is sent. A key log is written to the file named
// by QX_TLS_KEYLOG (read when the context is made; test captures only).
ssl_ctx_st* HostContext(const std::string& pem);
ssl_ctx_st* GuestContext();
void FreeContext(ssl_ctx_st* context);
// "sha256:" and the 64 lower-case hex digits of the certificate in the PEM.
std::string PemFingerprint(const std::string& pem);

class TlsLink {
  public:
    TlsLink() = default;
    TlsLink(const TlsLink&) = delete;
    TlsLink& operator=(const TlsLink&) = delete;
    ~TlsLink();

    bool Start(ssl_ctx_st* context, bool host);
    void PutCipher(const uint8_t* bytes, size_t length);
    // 1 done, 0 more bytes needed, -1 failed.
    int Handshake();
    // Appends what could be decrypted; false once the peer closed or TLS failed.
    bool ReadPlain(std::vector<uint8_t>& out);
    bool WritePlain(const uint8_t* bytes, size_t length);
    // Appends what TLS has to send.
    void TakeCipher(std::vector<uint8_t>& out);
    // The peer's certificate's fingerprint ("" without one).
    std::string PeerFingerprint() const;

  private:
    ssl_st* ssl_ = nullptr;
};

}  // namespace tcpnet
