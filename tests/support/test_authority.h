// A certificate authority of the test's own, made with libcrypto, and server certificates it signs,
// written as PEM files for TLS peers on loopback and for clients that trust the authority.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace larch::testing {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

inline void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    ASSERT_NE(extension, nullptr);
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for the key, signed by the issuer (itself when issuer is null). With altNames it
// is a server's; without, an authority's.
inline Cert makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                            const char* altNames) {
    Cert cert(X509_new());
    X509_set_version(cert.get(), 2);
    static long serial = 1;
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (altNames) {
        addExtension(cert.get(), signer, NID_subject_alt_name, altNames);
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256());
    return cert;
}

inline void writePem(const std::string& path, X509* cert, EVP_PKEY* key) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    if (cert) PEM_write_X509(file, cert);
    if (key) PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(file);
}

// An authority whose certificate is written to `caFile`; it signs server certificates.
class TestAuthority {
public:
    explicit TestAuthority(std::string caFile) : caFile_(std::move(caFile)) {
        key_.reset(EVP_EC_gen("P-256"));
        cert_ = makeCertificate(key_.get(), "Loopback Test Authority", nullptr, nullptr, nullptr);
        writePem(caFile_, cert_.get(), nullptr);
    }
    const std::string& caFile() const { return caFile_; }
    // Writes a server certificate naming `altNames` and its key.
    void issueServer(const char* altNames, const std::string& certFile, const std::string& keyFile) const {
        Key serverKey(EVP_EC_gen("P-256"));
        Cert cert = makeCertificate(serverKey.get(), "server", cert_.get(), key_.get(), altNames);
        writePem(certFile, cert.get(), nullptr);
        writePem(keyFile, nullptr, serverKey.get());
    }

private:
    std::string caFile_;
    Key key_;
    Cert cert_;
};

}  // namespace larch::testing
