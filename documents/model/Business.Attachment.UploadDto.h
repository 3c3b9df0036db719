#pragma once

#include "Zo.Model.Dto.h"

#include <QByteArray>

// The body of an upload: the owning record, the file's name (without folder), its description and its
// bytes (Base64 in JSON).
class TAttachmentUploadDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TAttachmentUploadDto)
    Q_PROPERTY(QString ParentSlug MEMBER FParentSlug)
    Q_PROPERTY(QString FileNameWithExt MEMBER FFileNameWithExt)
    Q_PROPERTY(QString FileDescription MEMBER FFileDescription)
    Q_PROPERTY(QByteArray FileContent MEMBER FFileContent)

public:
    QString FParentSlug;
    QString FFileNameWithExt;
    QString FFileDescription;
    QByteArray FFileContent;
};
