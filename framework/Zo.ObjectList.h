/*
 * Stores items of one class in an untyped owning base and puts a typed view on top. The base
 * carries the item meta-object and a factory, so code that sees only TObjectListBase can still
 * create and append the right class. TObjectList<T> supplies both and casts on the way out; it
 * adds no storage of its own. Pointers handed out stay owned by the list until Extract or
 * ExtractItem releases them.
 */
#pragma once

#include "Zo.JsonObject.Impl.h"

#include <functional>
#include <memory>
#include <vector>

// An owning list of JSON objects that knows the class of its items, so the serialiser and the dataset
// routines can fill it without knowing its C++ type. Records expose their nested lists as read-only
// properties of type TObjectListBase*.
class TObjectListBase
{
public:
    using TFactory = std::function<std::unique_ptr<TJsonObject>()>;

    TObjectListBase(const QMetaObject* AItemMetaObject, TFactory AFactory)
        : FItemMetaObject(AItemMetaObject), FFactory(std::move(AFactory))
    {}
    // The items are uniquely owned, so a list cannot be copied.
    TObjectListBase(const TObjectListBase&) = delete;
    TObjectListBase& operator=(const TObjectListBase&) = delete;
    virtual ~TObjectListBase() = default;

    const QMetaObject* ItemMetaObject() const { return FItemMetaObject; }
    QString ItemClassName() const { return QString::fromLatin1(FItemMetaObject->className()); }
    std::unique_ptr<TJsonObject> CreateItem() const { return FFactory(); }

    qsizetype Count() const { return static_cast<qsizetype>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    // at() throws std::out_of_range for a bad index; -1 becomes a huge size_t and is caught as
    // well.
    TJsonObject* ItemAt(qsizetype AIndex) const { return FItems.at(static_cast<size_t>(AIndex)).get(); }
    TJsonObject* AppendItem(std::unique_ptr<TJsonObject> AItem);
    TJsonObject* AppendNewItem() { return AppendItem(CreateItem()); }
    std::unique_ptr<TJsonObject> ExtractItem(qsizetype AIndex);
    // The returned owner is dropped at once, which destroys the item.
    void Delete(qsizetype AIndex) { ExtractItem(AIndex); }
    void Clear() { FItems.clear(); }
    void Reserve(qsizetype ACount) { FItems.reserve(static_cast<size_t>(ACount)); }

protected:
    // Must describe the class that FFactory creates, or AppendNewItem raises on its own item.
    const QMetaObject* FItemMetaObject;
    TFactory FFactory;
    std::vector<std::unique_ptr<TJsonObject>> FItems;
};

template <class T>
class TObjectList : public TObjectListBase
{
public:
    // Make is static, so its address can be passed before the object is fully built.
    TObjectList() : TObjectListBase(&T::staticMetaObject, &Make) {}

    // The static_cast holds because AppendItem lets in only items whose meta-object inherits that
    // of T.
    T* operator[](qsizetype AIndex) const { return static_cast<T*>(ItemAt(AIndex)); }
    T* Items(qsizetype AIndex) const { return static_cast<T*>(ItemAt(AIndex)); }
    T* First() const { return IsEmpty() ? nullptr : Items(0); }
    T* Last() const { return IsEmpty() ? nullptr : Items(Count() - 1); }
    // Takes ownership and returns a plain pointer for further filling; a null item raises.
    T* Add(std::unique_ptr<T> AItem) { return static_cast<T*>(AppendItem(std::move(AItem))); }
    T* Add() { return Add(std::make_unique<T>()); }
    std::unique_ptr<T> Extract(qsizetype AIndex)
    {
        // A unique_ptr to the base does not convert to one of T, so the pointer is released and
        // wrapped again at once.
        return std::unique_ptr<T>(static_cast<T*>(ExtractItem(AIndex).release()));
    }
    // Compares addresses, not contents: an equal copy of an item gives -1.
    qsizetype IndexOf(const T* AItem) const
    {
        for (qsizetype i = 0; i < Count(); ++i)
            if (ItemAt(i) == AItem)
                return i;
        return -1;
    }

    // Lets a range-based for yield T* instead of the stored unique_ptr. It wraps a vector
    // iterator, so adding or extracting items during a loop can invalidate it.
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T**;
        using reference = T*;
        explicit const_iterator(typename std::vector<std::unique_ptr<TJsonObject>>::const_iterator AIt) : FIt(AIt) {}
        T* operator*() const { return static_cast<T*>(FIt->get()); }
        const_iterator& operator++()
        {
            ++FIt;
            return *this;
        }
        bool operator==(const const_iterator& AOther) const { return FIt == AOther.FIt; }
        bool operator!=(const const_iterator& AOther) const { return FIt != AOther.FIt; }

    private:
        typename std::vector<std::unique_ptr<TJsonObject>>::const_iterator FIt;
    };
    const_iterator begin() const { return const_iterator(FItems.cbegin()); }
    const_iterator end() const { return const_iterator(FItems.cend()); }

private:
    static std::unique_ptr<TJsonObject> Make() { return std::make_unique<T>(); }
};

Q_DECLARE_METATYPE(TObjectListBase*)
