#pragma once

#include "Zo.Exception.h"

#include <QByteArray>
#include <QString>

// A downloaded installer arrives as a signed container: CMS signed data (DER) that holds the installer
// as its content. The signature is checked in memory, before anything is written, against the trusted
// certificates (PEM; a pinned certificate need not be a root). The signer's signed attributes carry the
// installer's version.
ZO_DECLARE_EXCEPTION(EUpgraderSignatureException, Exception);

class TUpgraderSignature
{
public:
    TUpgraderSignature() = delete;

    // The installer held by the container. Raises EUpgraderSignatureException when the container does not
    // parse, carries no content, or is not validly signed by a certificate for code signing (extended key
    // usage) that chains to a trusted one. ASignedVersion, when given, receives the installer's version:
    // the one signed attribute VersionAttributeOid() of the one signer, a UTF8String; empty when there is
    // no such attribute.
    static QByteArray Verify(const QByteArray& AContainer, const QByteArray& ATrustedCertificatesPem,
                             QString* ASignedVersion = nullptr);
    // The object identifier of the version attribute (a UUID-based identifier, which needs no registry).
    static QString VersionAttributeOid();
};
