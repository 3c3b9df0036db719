/*
 * Keeps the dictionary as a flat list searched from the front, comparing keys with exact case.
 */
#include "Zo.JSon.Types.h"

void TStringDictionary::AddOrSetValue(const QString& AKey, const QString& AValue)
{
    for (auto& entry : FEntries) {
        if (entry.first == AKey) {
            // Updating keeps the key's position; new keys go to the end.
            entry.second = AValue;
            return;
        }
    }
    FEntries.append({AKey, AValue});
}

bool TStringDictionary::TryGetValue(const QString& AKey, QString& AValue) const
{
    for (const auto& entry : FEntries) {
        if (entry.first == AKey) {
            AValue = entry.second;
            return true;
        }
    }
    // On a miss AValue keeps its earlier content.
    return false;
}

bool TStringDictionary::ContainsKey(const QString& AKey) const
{
    QString ignored;
    return TryGetValue(AKey, ignored);
}
