#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

class TField;

// The last value a lookup accepted for each field during the current edit (by the field's full name).
class TLookupValuesHistory
{
public:
    void SetLastValue(const TField& AField);
    // The stored value, else the field's value from when the edit began.
    QVariant GetLastValue(const TField& AField) const;
    // Whether a lookup accepted the value the field holds now (a stored value only, not the old one).
    bool HoldsCurrentValue(const TField& AField) const;
    void Reset() { FHistory.clear(); }

    static QString FullName(const TField& AField);

private:
    QHash<QString, QVariant> FHistory;
};
