#include "Zo.UpgraderClient.Signature.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <limits>
#include <memory>

namespace {

struct TBioFree
{
    void operator()(BIO* A) const { BIO_free(A); }
};
struct TCmsFree
{
    void operator()(CMS_ContentInfo* A) const { CMS_ContentInfo_free(A); }
};
struct TStoreFree
{
    void operator()(X509_STORE* A) const { X509_STORE_free(A); }
};
struct TX509Free
{
    void operator()(X509* A) const { X509_free(A); }
};

[[noreturn]] void Fail(const QString& AWhat)
{
    QString detail;
    char buffer[256];
    while (const unsigned long code = ERR_get_error()) {
        ERR_error_string_n(code, buffer, sizeof(buffer));
        detail = QString::fromLatin1(buffer);
    }
    ERR_clear_error();
    throw EUpgraderSignatureException(detail.isEmpty() ? AWhat : QStringLiteral("%1 (%2)").arg(AWhat, detail));
}

} // namespace

QByteArray TUpgraderSignature::Verify(const QByteArray& AContainer, const QByteArray& ATrustedCertificatesPem)
{
    ERR_clear_error();
    if (AContainer.isEmpty())
        Fail(QStringLiteral("The installer container is empty"));
    if (AContainer.size() > std::numeric_limits<int>::max()
        || ATrustedCertificatesPem.size() > std::numeric_limits<int>::max())
        Fail(QStringLiteral("The installer container is too large"));

    std::unique_ptr<X509_STORE, TStoreFree> store(X509_STORE_new());
    if (!store)
        Fail(QStringLiteral("Out of memory"));
    {
        std::unique_ptr<BIO, TBioFree> pem(
            BIO_new_mem_buf(ATrustedCertificatesPem.constData(), static_cast<int>(ATrustedCertificatesPem.size())));
        int count = 0;
        while (true) {
            std::unique_ptr<X509, TX509Free> cert(PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr));
            if (!cert)
                break;
            if (X509_STORE_add_cert(store.get(), cert.get()) != 1)
                Fail(QStringLiteral("A trusted certificate cannot be used"));
            ++count;
        }
        ERR_clear_error(); // the end of the PEM text reads as an error
        if (count == 0)
            Fail(QStringLiteral("No trusted certificate is configured"));
    }
    // A pinned signer certificate is trusted as it stands; the signature is what must hold.
    X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN);
    X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);

    std::unique_ptr<BIO, TBioFree> in(BIO_new_mem_buf(AContainer.constData(), static_cast<int>(AContainer.size())));
    std::unique_ptr<CMS_ContentInfo, TCmsFree> cms(d2i_CMS_bio(in.get(), nullptr));
    if (!cms)
        Fail(QStringLiteral("The installer container is not CMS signed data"));
    if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed)
        Fail(QStringLiteral("The installer container is not CMS signed data"));

    std::unique_ptr<BIO, TBioFree> out(BIO_new(BIO_s_mem()));
    if (CMS_verify(cms.get(), nullptr, store.get(), nullptr, out.get(), CMS_BINARY) != 1)
        Fail(QStringLiteral("The signature of the installer container does not verify"));

    char* data = nullptr;
    const long size = BIO_get_mem_data(out.get(), &data);
    if (size <= 0 || !data)
        Fail(QStringLiteral("The installer container holds no installer"));
    return QByteArray(data, static_cast<qsizetype>(size));
}

bool TUpgraderSignature::HasCertificate(const QByteArray& ATrustedCertificatesPem)
{
    if (ATrustedCertificatesPem.isEmpty() || ATrustedCertificatesPem.size() > std::numeric_limits<int>::max())
        return false;
    const std::unique_ptr<BIO, TBioFree> bio(
        BIO_new_mem_buf(ATrustedCertificatesPem.constData(), static_cast<int>(ATrustedCertificatesPem.size())));
    const std::unique_ptr<X509, TX509Free> certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)
                                                           : nullptr);
    ERR_clear_error();
    return certificate != nullptr;
}
