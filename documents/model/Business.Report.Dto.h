#pragma once

#include "Zo.Model.Main.Dto.h"

#include <QByteArray>

// One report template stored on the server. Identifier is the class name of the report module the
// template belongs to (e.g. "TEmployeeReportModule"); TemplateFile holds the template in the report
// engine's format and travels as Base64 text. A Standard template is supplied with the system: it can be
// previewed and copied, never changed or deleted, and the client never sets the flag itself.
// TemplateMd5 describes TemplateFile: whoever changes the bytes sets it to their MD5 (or leaves it empty).
class TReportDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TReportDto)
    Q_PROPERTY(QString Identifier MEMBER FIdentifier)
    Q_PROPERTY(QString Title MEMBER FTitle)
    Q_PROPERTY(QString Description MEMBER FDescription)
    Q_PROPERTY(QString TemplateMd5 MEMBER FTemplateMd5)
    Q_PROPERTY(QByteArray TemplateFile MEMBER FTemplateFile)
    Q_PROPERTY(bool Standard MEMBER FStandard)

public:
    QString FIdentifier;
    QString FTitle;
    QString FDescription;
    QString FTemplateMd5;
    QByteArray FTemplateFile;
    bool FStandard = false;
};
