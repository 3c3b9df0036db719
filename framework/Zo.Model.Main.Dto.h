/*
 * Adds identity, version and inactive flag to the members that records publish as JSON. The
 * properties are bound to the fields with MEMBER, so writing through the meta-object bypasses the
 * setters; logic put into a setter would not run then.
 */
#pragma once

#include "Zo.Model.Dto.h"

// The base of every record the server stores.
class TMainDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TMainDto)
    Q_PROPERTY(int Id MEMBER FId)
    Q_PROPERTY(QString Slug MEMBER FSlug)
    Q_PROPERTY(int Version MEMBER FVersion)
    Q_PROPERTY(bool Inactive MEMBER FInactive)

public:
    int Id() const { return FId; }
    void SetId(int AValue) { FId = AValue; }
    const QString& Slug() const { return FSlug; }
    void SetSlug(const QString& AValue) { FSlug = AValue; }
    int Version() const { return FVersion; }
    void SetVersion(int AValue) { FVersion = AValue; }
    bool Inactive() const { return FInactive; }
    void SetInactive(bool AValue) { FInactive = AValue; }

protected:
    int FId = 0;
    QString FSlug;
    int FVersion = 0;
    bool FInactive = false;
};
