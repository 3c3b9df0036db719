#pragma once

#include "Zo.Model.Dto.h"
#include "Zo.Model.Enums.h"
#include "Zo.ObjectList.h"

// One row of an edit: which row (slug and class) and what happened to it.
class TChangeLogDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TChangeLogDto)
    Q_PROPERTY(QString DtoSlug MEMBER FDtoSlug)
    Q_PROPERTY(QString DtoClass MEMBER FDtoClass)
    Q_PROPERTY(ZoModel::TChangeEnum DtoChange MEMBER FDtoChange)

public:
    TChangeLogDto() = default;
    TChangeLogDto(const QString& ASlug, const QString& AClass, TChangeEnum AChange)
        : FDtoSlug(ASlug), FDtoClass(AClass), FDtoChange(AChange)
    {}
    const QString& DtoSlug() const { return FDtoSlug; }
    const QString& DtoClass() const { return FDtoClass; }
    TChangeEnum DtoChange() const { return FDtoChange; }

private:
    QString FDtoSlug;
    QString FDtoClass;
    TChangeEnum FDtoChange = TChangeEnum::Unmodified;
};

// The body of insert and update requests: the whole record and the log of its changed rows.
class TChangeDto : public TDto
{
    Q_GADGET
    ZO_JSON_OBJECT(TChangeDto)
    Q_PROPERTY(TJsonObject* ChangeObj READ ChangeObj)
    Q_PROPERTY(TObjectListBase* ChangeLogs READ ChangeLogs)

public:
    TJsonObject* ChangeObj() const { return FChangeObj.get(); }
    void SetChangeObj(std::unique_ptr<TJsonObject> AObject) { FChangeObj = std::move(AObject); }
    std::unique_ptr<TJsonObject> ExtractChangeObj() { return std::move(FChangeObj); }
    TObjectList<TChangeLogDto>* ChangeLogs() const { return FChangeLogs.get(); }

private:
    std::unique_ptr<TJsonObject> FChangeObj;
    std::unique_ptr<TObjectList<TChangeLogDto>> FChangeLogs = std::make_unique<TObjectList<TChangeLogDto>>();
};
