#pragma once

#include "Zo.Model.Main.Dto.h"

#include <QByteArray>

// The import scheme of one record window: its three scripts, keyed by the window's class name. Each
// script travels as the Base64 text of its bytes (Windows-1252 without a byte-order mark; with one, the
// encoding the mark names).
class TDataImportDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TDataImportDto)
    Q_PROPERTY(QString Identifier MEMBER FIdentifier)
    Q_PROPERTY(QByteArray PreparationScript MEMBER FPreparationScript)
    Q_PROPERTY(QByteArray ExecutionScript MEMBER FExecutionScript)
    Q_PROPERTY(QByteArray CompletionScript MEMBER FCompletionScript)

public:
    QString FIdentifier;
    QByteArray FPreparationScript;
    QByteArray FExecutionScript;
    QByteArray FCompletionScript;
};
