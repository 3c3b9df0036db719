#pragma once

#include <QByteArray>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <stdexcept>

// A signer made by the test: a fresh P-256 key and a self-signed certificate, valid from an hour ago
// for a month. Sign() wraps content in a CMS signed-data container (DER), as the publisher does with an
// installer.
class TTestSigner
{
public:
    explicit TTestSigner(const char* ACommonName)
    {
        FKey = EVP_EC_gen("P-256");
        FCert = X509_new();
        if (!FKey || !FCert)
            throw std::runtime_error("no key");
        X509_set_version(FCert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(FCert), 1);
        X509_gmtime_adj(X509_getm_notBefore(FCert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(FCert), 30L * 24 * 3600);
        X509_set_pubkey(FCert, FKey);
        X509_NAME* name = X509_get_subject_name(FCert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(ACommonName), -1,
                                   -1, 0);
        X509_set_issuer_name(FCert, name);
        if (X509_sign(FCert, FKey, EVP_sha256()) <= 0)
            throw std::runtime_error("cannot sign the certificate");
    }
    ~TTestSigner()
    {
        X509_free(FCert);
        EVP_PKEY_free(FKey);
    }
    TTestSigner(const TTestSigner&) = delete;
    TTestSigner& operator=(const TTestSigner&) = delete;

    QByteArray CertificatePem() const
    {
        BIO* out = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(out, FCert);
        const QByteArray result = Take(out);
        return result;
    }

    QByteArray Sign(const QByteArray& AContent) const
    {
        BIO* in = BIO_new_mem_buf(AContent.constData(), static_cast<int>(AContent.size()));
        CMS_ContentInfo* cms = CMS_sign(FCert, FKey, nullptr, in, CMS_BINARY);
        BIO_free(in);
        if (!cms)
            throw std::runtime_error("cannot sign the content");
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
        QByteArray result(data, static_cast<qsizetype>(size));
        BIO_free(ABio);
        return result;
    }

    EVP_PKEY* FKey = nullptr;
    X509* FCert = nullptr;
};
