#pragma once

#include "Zo.Exception.h"

#include <QByteArray>

// A downloaded installer arrives as a signed container: CMS signed data (DER) that holds the installer
// as its content. The signature is checked in memory, before anything is written, against the trusted
// certificates (PEM; a pinned certificate need not be a root).
ZO_DECLARE_EXCEPTION(EUpgraderSignatureException, Exception);

class TUpgraderSignature
{
public:
    TUpgraderSignature() = delete;

    // The installer held by the container. Raises EUpgraderSignatureException when the container does not
    // parse, carries no content, or is not validly signed by a certificate that chains to a trusted one.
    static QByteArray Verify(const QByteArray& AContainer, const QByteArray& ATrustedCertificatesPem);
    // Whether the PEM text holds at least one certificate that parses (an installer could be verified).
    static bool HasCertificate(const QByteArray& ATrustedCertificatesPem);
};
