/*
 * Carries the description of an attachment without its bytes, exposing each field to JSON through
 * a property of the same name.
 */
#pragma once

#include "Zo.DateTime.h"
#include "Zo.Model.Main.Dto.h"

// One file attached to a stored record, as the server describes it.
class TAttachmentDto : public TMainDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TAttachmentDto)
    Q_PROPERTY(QString ParentSlug MEMBER FParentSlug)
    Q_PROPERTY(TDateTime CreatedAt MEMBER FCreatedAt)
    Q_PROPERTY(QString FileNameWithoutExt MEMBER FFileNameWithoutExt)
    Q_PROPERTY(QString FileExtWithoutDot MEMBER FFileExtWithoutDot)
    Q_PROPERTY(QString FileDescription MEMBER FFileDescription)
    Q_PROPERTY(int FileSizeInBytes MEMBER FFileSizeInBytes)
    Q_PROPERTY(QString FileMd5 MEMBER FFileMd5)

public:
    QString FParentSlug;
    TDateTime FCreatedAt;
    // Name and extension are kept apart; the extension, without its dot, is in the form
    // TAttachmentFileTypes looks up.
    QString FFileNameWithoutExt;
    QString FFileExtWithoutDot;
    QString FFileDescription;
    // An int holds sizes up to 2147483647 bytes.
    int FFileSizeInBytes = 0;
    QString FFileMd5;
};
