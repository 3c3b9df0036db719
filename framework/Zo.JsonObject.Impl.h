#pragma once

#include "Zo.Classes.h"
#include "Zo.JsonObject.Intf.h"

#include <QMetaObject>
#include <QMetaType>
#include <QStringList>

#include <memory>

// Every JSON-loadable class is a gadget deriving from TJsonObject. Its published (Q_PROPERTY) members, in
// declared order, are its JSON keys. Write Q_GADGET at the start of a line, then ZO_JSON_OBJECT(Class),
// which gives the class its run-time meta-object:
//
//   class TPartnerDto : public TMainDto
//   {
//   Q_GADGET
//       ZO_JSON_OBJECT(TPartnerDto)
//       Q_PROPERTY(QString Name MEMBER FName)
//   ...
#define ZO_JSON_OBJECT(AClass)                                                                                         \
public:                                                                                                                \
    const QMetaObject* metaObject() const override { return &staticMetaObject; }                                       \
                                                                                                                       \
private:

class TJsonObject : public TInterfacedInstance, public IJsonObject
{
    Q_GADGET

public:
    TJsonObject() = default;
    ~TJsonObject() override = default;

    // The meta-object of the object's own class (not of the static type it is seen through).
    virtual const QMetaObject* metaObject() const { return &staticMetaObject; }
    QString ClassName() const { return QString::fromLatin1(metaObject()->className()); }

    void LoadFromString(const QString& AJson) override;
    QString SaveToString() const override;
    void LoadFromStream(const QByteArray& AStream) override;
    QByteArray SaveToStream() const override;
    void LoadFromFile(const QString& AFileName) override;
    void SaveToFile(const QString& AFileName) const override;

    // Copies every same-named published property of ASource into this object.
    void CopyPropsFrom(const TJsonObject& ASource, const QStringList& AIgnoredPropNames = {});
    // LoadFromString; false (and nothing raised) when the text does not load.
    bool TryLoadFromString(const QString& AJson);

    template <class T>
    static std::unique_ptr<T> CreateFromString(const QString& AJson)
    {
        auto result = std::make_unique<T>();
        result->LoadFromString(AJson);
        return result;
    }
    template <class T>
    static std::unique_ptr<T> CreateFromStream(const QByteArray& AStream)
    {
        auto result = std::make_unique<T>();
        result->LoadFromStream(AStream);
        return result;
    }
    template <class T>
    static std::unique_ptr<T> CreateFromFile(const QString& AFileName)
    {
        auto result = std::make_unique<T>();
        result->LoadFromFile(AFileName);
        return result;
    }
    template <class T>
    static std::unique_ptr<T> CreateFromObject(const TJsonObject& ASource, const QStringList& AIgnoredPropNames = {})
    {
        auto result = std::make_unique<T>();
        result->CopyPropsFrom(ASource, AIgnoredPropNames);
        return result;
    }

    // The gadget address that the meta-object's property accessors expect.
    void* GadgetPtr() { return static_cast<void*>(this); }
    const void* GadgetPtr() const { return static_cast<const void*>(this); }
};

Q_DECLARE_METATYPE(TJsonObject*)
