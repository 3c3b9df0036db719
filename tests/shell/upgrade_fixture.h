/*
 * Builds signed test data in memory with OpenSSL, with no key or certificate files. The
 * constructor makes the key and certificate once, and both stay unchanged for the object's life,
 * so every container it signs matches the PEM that CertificatePem() returns. Both output paths
 * write to a memory BIO and end in Take(), which turns it into a QByteArray. Failures while
 * building the certificate or signing content are thrown as std::runtime_error.
 */
#pragma once

#include "Zo.UpgraderClient.Signature.h"

#include <QByteArray>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <stdexcept>

// A signer made by the test: a fresh P-256 key and a self-signed certificate, valid from an hour ago
// for a month, with the extended key usage given (OpenSSL's names, "codeSigning" by default; empty: no
// such extension). Sign() wraps content in a CMS signed-data container (DER) with the installer's version
// as a signed attribute (none when null), as the publisher does with an installer.
class TTestSigner
{
public:
    explicit TTestSigner(const char* ACommonName, const char* AExtendedKeyUsage = "codeSigning")
    {
        FKey = EVP_EC_gen("P-256");
        FCert = X509_new();
        if (!FKey || !FCert)
            throw std::runtime_error("no key");
        // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
        X509_set_version(FCert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(FCert), 1);
        X509_gmtime_adj(X509_getm_notBefore(FCert), -3600);
        // 30 * 24 * 3600 = 2,592,000 seconds, which fits even a 32-bit long.
        X509_gmtime_adj(X509_getm_notAfter(FCert), 30L * 24 * 3600);
        X509_set_pubkey(FCert, FKey);
        X509_NAME* name = X509_get_subject_name(FCert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(ACommonName), -1,
                                   -1, 0);
        X509_set_issuer_name(FCert, name);
        if (AExtendedKeyUsage && *AExtendedKeyUsage) {
            X509V3_CTX context;
            X509V3_set_ctx_nodb(&context);
            // The certificate is passed as both issuer and subject because it is self-signed.
            X509V3_set_ctx(&context, FCert, FCert, nullptr, nullptr, 0);
            X509_EXTENSION* usage = X509V3_EXT_conf_nid(nullptr, &context, NID_ext_key_usage, AExtendedKeyUsage);
            if (!usage || X509_add_ext(FCert, usage, -1) != 1)
                throw std::runtime_error("cannot add the extended key usage");
            // X509_add_ext stores its own copy, so this one is still ours to free.
            X509_EXTENSION_free(usage);
        }
        // Must stay the last step: the signature covers all the fields and extensions set above.
        if (X509_sign(FCert, FKey, EVP_sha256()) <= 0)
            throw std::runtime_error("cannot sign the certificate");
    }
    ~TTestSigner()
    {
        X509_free(FCert);
        EVP_PKEY_free(FKey);
    }
    // The raw pointers have one owner; a copy would free them twice.
    TTestSigner(const TTestSigner&) = delete;
    TTestSigner& operator=(const TTestSigner&) = delete;

    QByteArray CertificatePem() const
    {
        BIO* out = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(out, FCert);
        const QByteArray result = Take(out);
        return result;
    }

    QByteArray Sign(const QByteArray& AContent, const char* AVersion = "99.0.0") const
    {
        BIO* in = BIO_new_mem_buf(AContent.constData(), static_cast<int>(AContent.size()));
        // CMS_PARTIAL keeps the structure open, so the signer and the version attribute can be
        // added before CMS_final computes the signature. CMS_BINARY keeps the content bytes as
        // they are, without MIME line-ending translation.
        CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, nullptr, nullptr, CMS_BINARY | CMS_PARTIAL);
        CMS_SignerInfo* signer = cms ? CMS_add1_signer(cms, FCert, FKey, EVP_sha256(), CMS_BINARY) : nullptr;
        if (signer && AVersion) {
            ASN1_OBJECT* oid = OBJ_txt2obj(TUpgraderSignature::VersionAttributeOid().toLatin1().constData(), 1);
            const bool added = oid
                               && CMS_signed_add1_attr_by_OBJ(signer, oid, V_ASN1_UTF8STRING, AVersion,
                                                              static_cast<int>(std::strlen(AVersion)))
                                      == 1;
            ASN1_OBJECT_free(oid);
            // The signer belongs to cms, so clearing the pointer leaks nothing; it only routes to
            // the failure branch below, which frees cms and throws.
            if (!added)
                signer = nullptr;
        }
        const bool signedOk = signer && CMS_final(cms, in, nullptr, CMS_BINARY) == 1;
        BIO_free(in);
        if (!signedOk) {
            CMS_ContentInfo_free(cms);
            throw std::runtime_error("cannot sign the content");
        }
        BIO* out = BIO_new(BIO_s_mem());
        i2d_CMS_bio(out, cms);
        CMS_ContentInfo_free(cms);
        return Take(out);
    }

private:
    static QByteArray Take(BIO* ABio)
    {
        char* data = nullptr;
        const long size = BIO_get_mem_data(ABio, &data);
        // Copies the bytes, since data points into the BIO's own buffer, which the next line
        // releases. Callers must not use or free the BIO afterwards.
        QByteArray result(data, static_cast<qsizetype>(size));
        BIO_free(ABio);
        return result;
    }

    EVP_PKEY* FKey = nullptr;
    X509* FCert = nullptr;
};
