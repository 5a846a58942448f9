/*
 * Loads a certificate and its private key from a PKCS#12 (PFX) file into a TSigningCertificate,
 * reads a display name from the certificate's subject, computes SHA-1 digests and makes
 * DER-encoded PKCS#7 signatures of a message with the loaded pair. LoadPFXCertificate fills the
 * private Parts only when the file parses and the key matches the certificate. SubjectName and
 * SignMessage check Valid first, and every function here returns an empty value on failure instead
 * of raising. The OpenSSL error queue is cleared on each path, so no error from here is left for a
 * later OpenSSL caller to find. Legacy algorithms are loaded once, and only after a first parse
 * fails.
 */
#include "platform/crypto/Signing_Services.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/opensslv.h>
#if OPENSSL_VERSION_NUMBER >= 0x30000000L
#include <openssl/provider.h>
#endif
#include <openssl/x509.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace tessaran {

// Owns the certificate and the key. The destructor frees both, and the OpenSSL free functions
// accept null, so a Parts with only one of them set is freed correctly.
struct TSigningCertificate::Parts {
    X509 *Certificate = nullptr;
    EVP_PKEY *Key = nullptr;
    ~Parts()
    {
        X509_free(Certificate);
        EVP_PKEY_free(Key);
    }
};

TSigningCertificate::TSigningCertificate() = default;
TSigningCertificate::~TSigningCertificate() = default;
TSigningCertificate::TSigningCertificate(TSigningCertificate &&) noexcept = default;
TSigningCertificate &TSigningCertificate::operator=(TSigningCertificate &&) noexcept = default;

// A certificate counts as usable only with the parts, the certificate and the key all present.
bool TSigningCertificate::Valid() const { return FParts && FParts->Certificate && FParts->Key; }

std::string TSigningCertificate::SubjectName() const
{
    if (!Valid())
        return {};
    X509_NAME *name = X509_get_subject_name(FParts->Certificate);
    // Takes the first of these subject fields that exists, in this order of preference. A field
    // whose UTF-8 conversion fails is passed over for the next one, and a subject with none of
    // them gives an empty name.
    for (int nid : {NID_commonName, NID_organizationName, NID_organizationalUnitName, NID_pkcs9_emailAddress}) {
        const int index = X509_NAME_get_index_by_NID(name, nid, -1);
        if (index < 0)
            continue;
        ASN1_STRING *data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
        unsigned char *utf8 = nullptr;
        // ASN1_STRING_to_UTF8 allocates the buffer; it is copied into text before being freed.
        const int length = ASN1_STRING_to_UTF8(&utf8, data);
        if (length < 0)
            continue;
        std::string text(reinterpret_cast<char *>(utf8), static_cast<std::size_t>(length));
        OPENSSL_free(utf8);
        return text;
    }
    return {};
}

namespace {

// Many existing certificate files are encrypted with RC2-40, which OpenSSL 3
// keeps in its legacy provider; loading it alone would hide the default one.
void LoadLegacyAlgorithms()
{
#if OPENSSL_VERSION_NUMBER >= 0x30000000L
    static std::once_flag once;
    std::call_once(once, [] {
        OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER_load(nullptr, "legacy");
        ERR_clear_error();
    });
#endif
}

} // namespace

// Returns an invalid certificate, without an error, for an unreadable file, data that is not
// PKCS#12, a wrong password or a key that does not belong to the certificate.
TSigningCertificate LoadPFXCertificate(const std::string &fileName, const std::string &password)
{
    TSigningCertificate result;
    std::FILE *file = std::fopen(fileName.c_str(), "rb");
    if (!file)
        return result;
    PKCS12 *p12 = d2i_PKCS12_fp(file, nullptr);
    std::fclose(file);
    if (!p12) {
        ERR_clear_error();
        return result;
    }
    EVP_PKEY *key = nullptr;
    X509 *certificate = nullptr;
    STACK_OF(X509) *others = nullptr;
    // Parses first with the algorithms already available. Only a failure loads the legacy ones and
    // retries on the same parsed p12.
    bool parsed = PKCS12_parse(p12, password.c_str(), &key, &certificate, &others) == 1;
    if (!parsed) {
        ERR_clear_error();
        LoadLegacyAlgorithms();
        parsed = PKCS12_parse(p12, password.c_str(), &key, &certificate, &others) == 1;
    }
    PKCS12_free(p12);
    // Any further chain certificates are dropped; only the leaf certificate and its key are kept
    // for signing.
    sk_X509_pop_free(others, X509_free);
    // The pair is kept only when the key belongs to the certificate; on any other outcome both are
    // freed here.
    if (parsed && key && certificate && X509_check_private_key(certificate, key) == 1) {
        result.FParts = std::make_unique<TSigningCertificate::Parts>();
        result.FParts->Certificate = certificate;
        result.FParts->Key = key;
    } else {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
    ERR_clear_error();
    return result;
}

// Returns the 20 raw digest bytes, not hex text; an empty string means the digest failed.
std::string ComputeSHA1(const std::uint8_t *message, std::size_t size)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(message, size, digest, &length, EVP_sha1(), nullptr) != 1 || length != 20) {
        ERR_clear_error();
        return {};
    }
    return std::string(reinterpret_cast<char *>(digest), length);
}

std::string SignMessage(const TSigningCertificate &certificate, const std::uint8_t *message, std::size_t size,
                        bool detached)
{
    if (!certificate.Valid())
        return {};
    std::string result;
    // Binary keeps line endings untranslated, and the signature carries no signed attributes or
    // S/MIME capabilities. Partial lets the SHA-1 signer be added before PKCS7_final hashes the
    // content. Detached leaves the message itself out of the output.
    const int flags = PKCS7_BINARY | PKCS7_NOATTR | PKCS7_NOSMIMECAP | PKCS7_PARTIAL | (detached ? PKCS7_DETACHED : 0);
    BIO *content = BIO_new_mem_buf(message, static_cast<int>(size));
    PKCS7 *p7 = content ? PKCS7_sign(nullptr, nullptr, nullptr, nullptr, flags) : nullptr;
    if (p7 && PKCS7_sign_add_signer(p7, certificate.FParts->Certificate, certificate.FParts->Key, EVP_sha1(),
                                    flags) != nullptr &&
        PKCS7_final(p7, content, flags) == 1) {
        // The first call only measures the DER length and the second writes it. A length mismatch
        // leaves result empty.
        const int length = i2d_PKCS7(p7, nullptr);
        if (length > 0) {
            std::vector<unsigned char> der(static_cast<std::size_t>(length));
            unsigned char *out = der.data();
            if (i2d_PKCS7(p7, &out) == length)
                result.assign(reinterpret_cast<char *>(der.data()), der.size());
        }
    }
    // Both are freed on every path, including when either is null.
    PKCS7_free(p7);
    BIO_free(content);
    ERR_clear_error();
    return result;
}

} // namespace tessaran
