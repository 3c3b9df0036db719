#pragma once

#include "Zo.Exception.h"

// A failure meant for the user: its message is the error dialog's content, its details go into the
// dialog's expandable area. Raised in one expression: throw EDialogException(msg).AddDetails(details).
// The class is final, so that throwing the result of AddDetails never slices a descendant.
class EDialogException final : public Exception
{
public:
    explicit EDialogException(const QString& AMessage) : Exception(AMessage) {}
    EDialogException(const QString& AMessage, const QString& ADetails) : Exception(AMessage), FDetails(ADetails) {}

    QString ClassName() const override { return QStringLiteral("EDialogException"); }
    const QString& Details() const { return FDetails; }
    EDialogException& AddDetails(const QString& ADetails)
    {
        FDetails = ADetails;
        return *this;
    }

private:
    QString FDetails;
};
