#include "Zo.UpgraderClient.Signature.h"

#include <QString>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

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

struct TObjectFree
{
    void operator()(ASN1_OBJECT* A) const { ASN1_OBJECT_free(A); }
};

// A signer must be meant for code signing: its extended key usage names code signing (a certificate
// for TLS or e-mail from the same issuer signs nothing that is started), and its key usage, when it has
// one, allows signatures. An issuer must be a CA whose extended key usage, when it has one, allows code
// signing.
int CheckCodeSigningPurpose(const X509_PURPOSE*, const X509* ACertificate, int AIsIssuer)
{
    X509* certificate = const_cast<X509*>(ACertificate); // the getters are not const in OpenSSL 3.0
    const uint32_t flags = X509_get_extension_flags(certificate);
    const bool hasExtendedUsage = (flags & EXFLAG_XKUSAGE) != 0;
    const bool allowsCodeSigning = (X509_get_extended_key_usage(certificate) & XKU_CODE_SIGN) != 0;
    if (AIsIssuer)
        return (!hasExtendedUsage || allowsCodeSigning) && X509_check_ca(certificate) != 0 ? 1 : 0;
    if ((flags & EXFLAG_KUSAGE) && !(X509_get_key_usage(certificate) & KU_DIGITAL_SIGNATURE))
        return 0;
    return hasExtendedUsage && allowsCodeSigning ? 1 : 0;
}

// OpenSSL 3.0 has no code-signing purpose of its own: ours is added to its table once.
int CodeSigningPurpose()
{
    static const int id = [] {
        constexpr int Id = X509_PURPOSE_MAX + 64;
        char name[] = "Code signing";
        char shortName[] = "vwcodesign";
        if (X509_PURPOSE_add(Id, X509_TRUST_DEFAULT, 0, CheckCodeSigningPurpose, name, shortName, nullptr) != 1)
            return 0;
        return Id;
    }();
    return id;
}

// The installer's version, a signed attribute of the signer: an older container signed by the same
// publisher cannot be passed off as the newest.
QString SignedVersion(CMS_ContentInfo* ACms)
{
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(ACms);
    if (!signers || sk_CMS_SignerInfo_num(signers) != 1)
        return {};
    std::unique_ptr<ASN1_OBJECT, TObjectFree> oid(
        OBJ_txt2obj(TUpgraderSignature::VersionAttributeOid().toLatin1().constData(), 1));
    if (!oid)
        return {};
    CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(signers, 0);
    const int index = CMS_signed_get_attr_by_OBJ(signer, oid.get(), -1);
    if (index < 0 || CMS_signed_get_attr_by_OBJ(signer, oid.get(), index) >= 0)
        return {}; // none, or more than one
    X509_ATTRIBUTE* attribute = CMS_signed_get_attr(signer, index);
    if (!attribute || X509_ATTRIBUTE_count(attribute) != 1)
        return {};
    const ASN1_TYPE* value = X509_ATTRIBUTE_get0_type(attribute, 0);
    if (!value || value->type != V_ASN1_UTF8STRING)
        return {};
    const ASN1_STRING* text = value->value.utf8string;
    constexpr int LongestVersion = 64;
    if (ASN1_STRING_length(text) <= 0 || ASN1_STRING_length(text) > LongestVersion)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)), ASN1_STRING_length(text));
}

} // namespace

QString TUpgraderSignature::VersionAttributeOid()
{
    return QStringLiteral("2.25.189128120646400271629422407031979135621");
}

QByteArray TUpgraderSignature::Verify(const QByteArray& AContainer, const QByteArray& ATrustedCertificatesPem,
                                      QString* ASignedVersion)
{
    if (ASignedVersion)
        ASignedVersion->clear();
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
    const int purpose = CodeSigningPurpose();
    if (purpose == 0 || X509_STORE_set_purpose(store.get(), purpose) != 1)
        Fail(QStringLiteral("The code-signing purpose cannot be set"));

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
    if (ASignedVersion)
        *ASignedVersion = SignedVersion(cms.get());
    return QByteArray(data, static_cast<qsizetype>(size));
}
