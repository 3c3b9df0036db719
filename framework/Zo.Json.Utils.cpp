/*
 * Turns JSON bytes into objects or lists and back, and reports failures as exceptions that carry
 * the class name and the cause. Loads run through LoadObjectFromUtf8 into Load, which refuses
 * blank text before TJsonSerializer sees it; saves run through SaveObjectToUtf8 into Save. The
 * string, stream and file forms only convert or fetch the bytes around that core. No state is kept
 * here between calls.
 */
#include "Zo.Json.Utils.h"

#include "Zo.AppUtils.h"
#include "Zo.JSon.Serializers.h"
#include "Zo.Functions.h"
#include "Zo.Json.Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString ClassNameOf(const TJsonObject& AObject) { return AObject.ClassName(); }
QString ClassNameOf(const TObjectListBase& AList)
{
    // The list form used in messages, for example "TObjectList<TChangeLogDto>" for a list of
    // change logs.
    return QStringLiteral("TObjectList<%1>").arg(AList.ItemClassName());
}

[[noreturn]] void RaiseDeserialization(const QString& AClassName, const QString& ACause)
{
    // One arg() call fills both places in a single pass, so a %1 or %2 inside the class name or
    // the cause stays as it is.
    throw EJsonExceptionInvalidDeserialization(
        QStringLiteral("Error deserializing object \"%1\": %2").arg(AClassName, ACause));
}

// AFill does the reading, so objects and lists share one blank check and one way of failing.
// ATarget is filled in place and is not restored here when AFill throws halfway.
template <class TTarget, class TFill>
void Load(TTarget& ATarget, const QByteArray& AJson, TFill AFill)
{
    try {
        // Thrown inside the try, so that blank text is reported with the class name like any other
        // cause.
        if (TJsonUtils::IsBlank(AJson))
            throw EJsonException(QStringLiteral("Empty Json string!"));
        AFill(ATarget, AJson);
    } catch (const std::exception& e) {
        RaiseDeserialization(ClassNameOf(ATarget), ExceptionMessage(e));
    }
}

void FillObject(TJsonObject& AObject, const QByteArray& AJson) { TJsonSerializer::ReadObject(AObject, AJson); }

void FillList(TObjectListBase& AList, const QByteArray& AJson) { TJsonSerializer::ReadList(AList, AJson); }

// The whole file; a UTF-8 byte-order mark at its start (editors write one) is dropped. Anything but a
// regular file (a folder, a FIFO that would block until someone writes to it, a device) is refused before
// it is opened.
QByteArray ReadFile(const QString& AFileName)
{
    const QFileInfo info(AFileName);
    // A missing path passes this test and fails in open() below, where errorString() supplies the
    // cause.
    if (info.exists() && !info.isFile())
        throw EJsonException(QStringLiteral("Cannot open file \"%1\": not a regular file").arg(AFileName));
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EJsonException(QStringLiteral("Cannot open file \"%1\": %2").arg(AFileName, file.errorString()));
    QByteArray content = file.readAll();
    // The mark must go before the blank check: its bytes are above 0x20 and would count as text. A
    // file holding only the mark becomes empty and is reported as empty JSON.
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    return content;
}

void WriteFile(const QString& AFileName, const QByteArray& AContent)
{
    // QSaveFile writes to a temporary file and puts it in place at commit(); leaving this function
    // earlier discards the temporary and keeps the old file.
    QSaveFile file(AFileName);
    const bool ownerOnly = TAppUtils::IsPrivateFile(AFileName);
    // QFile::permissions reports the current user's rights beside the owner's, so both pairs are
    // needed for the equality test below to match.
    const auto permissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    const bool opened = file.open(QIODevice::WriteOnly);
    // Private before it holds anything (the file it replaces may have been readable by others).
    if (opened && ownerOnly)
        file.setPermissions(permissions);
    // The order matters: a failed open or a short write stops the chain before commit().
    const bool written = opened && file.write(AContent) == AContent.size() && file.commit();
    if (!written)
        throw EJsonException(QStringLiteral("Cannot write file \"%1\": %2").arg(AFileName, file.errorString()));
    // Runs on the final path after the replacement. A failure here is raised although the new
    // content is already in place.
    if (ownerOnly && QFile::permissions(AFileName) != permissions && !QFile::setPermissions(AFileName, permissions))
        throw EJsonException(QStringLiteral("Cannot make file \"%1\" private").arg(AFileName));
}

// The class name comes as an argument because a null ASource cannot be asked for it.
template <class TSource, class TWrite>
QByteArray Save(const TSource* ASource, const QString& AClassName, TWrite AWrite)
{
    try {
        if (!ASource)
            throw EJsonException(QStringLiteral("Unassigned object to serialize!"));
        QByteArray out;
        AWrite(out, *ASource);
        return out;
    } catch (const std::exception& e) {
        throw EJsonExceptionInvalidSerialization(
            QStringLiteral("Error serializing object \"%1\": %2").arg(AClassName, ExceptionMessage(e)));
    }
}

} // namespace

bool TJsonUtils::IsBlank(const QString& AText) { return IsEmptyText(AText); }

// Blank means that no byte is above 0x20, so empty input is blank too. The unsigned cast matters
// where char is signed: byte 0xC3 would be -61 and pass for a blank, while as 195 it counts as
// text.
bool TJsonUtils::IsBlank(const QByteArray& AText)
{
    for (const char ch : AText)
        if (static_cast<unsigned char>(ch) > 0x20)
            return false;
    return true;
}

void TJsonUtils::LoadObjectFromString(TJsonObject& AObject, const QString& AJson)
{
    LoadObjectFromUtf8(AObject, AJson.toUtf8());
}

void TJsonUtils::LoadObjectFromString(TObjectListBase& AList, const QString& AJson)
{
    LoadObjectFromUtf8(AList, AJson.toUtf8());
}

void TJsonUtils::LoadObjectFromUtf8(TJsonObject& AObject, const QByteArray& AJson) { Load(AObject, AJson, FillObject); }

void TJsonUtils::LoadObjectFromUtf8(TObjectListBase& AList, const QByteArray& AJson) { Load(AList, AJson, FillList); }

void TJsonUtils::LoadObjectFromStream(TJsonObject& AObject, const QByteArray& AStream)
{
    LoadObjectFromUtf8(AObject, AStream);
}

void TJsonUtils::LoadObjectFromStream(TObjectListBase& AList, const QByteArray& AStream)
{
    LoadObjectFromUtf8(AList, AStream);
}

void TJsonUtils::LoadObjectFromFile(TJsonObject& AObject, const QString& AFileName)
{
    QByteArray content;
    try {
        // Only the reading is guarded here. The load below stays outside the try because it wraps
        // its own errors, which would otherwise get the prefix twice.
        content = ReadFile(AFileName);
    } catch (const std::exception& e) {
        RaiseDeserialization(AObject.ClassName(), ExceptionMessage(e));
    }
    LoadObjectFromStream(AObject, content);
}

void TJsonUtils::LoadObjectFromFile(TObjectListBase& AList, const QString& AFileName)
{
    QByteArray content;
    try {
        content = ReadFile(AFileName);
    } catch (const std::exception& e) {
        RaiseDeserialization(ClassNameOf(AList), ExceptionMessage(e));
    }
    LoadObjectFromStream(AList, content);
}

QByteArray TJsonUtils::SaveObjectToUtf8(const TJsonObject* AObject)
{
    // For null the name is empty and Save raises: Error serializing object "": Unassigned object
    // to serialize!
    return Save(AObject, AObject ? AObject->ClassName() : QString(),
                [](QByteArray& AOut, const TJsonObject& AObj) { TJsonSerializer::WriteObject(AOut, AObj); });
}

QByteArray TJsonUtils::SaveObjectToUtf8(const TObjectListBase& AList)
{
    return Save(&AList, ClassNameOf(AList),
                [](QByteArray& AOut, const TObjectListBase& AL) { TJsonSerializer::WriteList(AOut, AL); });
}

QString TJsonUtils::SaveObjectToString(const TJsonObject* AObject)
{
    // The serialiser's text is plain ASCII, where Latin-1 and UTF-8 agree byte for byte. Were it
    // to emit other characters, this conversion would split them.
    return QString::fromLatin1(SaveObjectToUtf8(AObject));
}

QString TJsonUtils::SaveObjectToString(const TObjectListBase& AList)
{
    return QString::fromLatin1(SaveObjectToUtf8(AList));
}

void TJsonUtils::SaveObjectToFile(const TJsonObject& AObject, const QString& AFileName)
{
    // Serialised in full before the file is touched, so an object that cannot be written leaves
    // the existing file alone.
    const QByteArray content = SaveObjectToStream(AObject);
    try {
        WriteFile(AFileName, content);
    } catch (const std::exception& e) {
        throw EJsonExceptionInvalidSerialization(
            QStringLiteral("Error serializing object \"%1\": %2").arg(AObject.ClassName(), ExceptionMessage(e)));
    }
}

void TJsonUtils::SaveObjectToFile(const TObjectListBase& AList, const QString& AFileName)
{
    const QByteArray content = SaveObjectToStream(AList);
    try {
        WriteFile(AFileName, content);
    } catch (const std::exception& e) {
        throw EJsonExceptionInvalidSerialization(
            QStringLiteral("Error serializing object \"%1\": %2").arg(ClassNameOf(AList), ExceptionMessage(e)));
    }
}
