/*
 * Lets an object load, save and copy itself by passing *this to TJsonUtils and TRttiUtils. The
 * exceptions of TJsonUtils pass through, except in TryLoadFromString, which turns them into false.
 */
#include "Zo.JsonObject.Impl.h"

#include "Zo.Json.Utils.h"
#include "Zo.RttiUtils.h"

void TJsonObject::LoadFromString(const QString& AJson) { TJsonUtils::LoadObjectFromString(*this, AJson); }

QString TJsonObject::SaveToString() const { return TJsonUtils::SaveObjectToString(this); }

void TJsonObject::LoadFromStream(const QByteArray& AStream) { TJsonUtils::LoadObjectFromStream(*this, AStream); }

QByteArray TJsonObject::SaveToStream() const { return TJsonUtils::SaveObjectToStream(*this); }

void TJsonObject::LoadFromFile(const QString& AFileName) { TJsonUtils::LoadObjectFromFile(*this, AFileName); }

void TJsonObject::SaveToFile(const QString& AFileName) const { TJsonUtils::SaveObjectToFile(*this, AFileName); }

void TJsonObject::CopyPropsFrom(const TJsonObject& ASource, const QStringList& AIgnoredPropNames)
{
    TRttiUtils::CopyProperties(&ASource, this, AIgnoredPropNames);
}

bool TJsonObject::TryLoadFromString(const QString& AJson)
{
    try {
        LoadFromString(AJson);
        return true;
    } catch (...) {
        // The cause is lost here, and members already set are not put back; call LoadFromString
        // when the reason matters.
        return false;
    }
}
