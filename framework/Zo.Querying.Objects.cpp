/*
 * Creates the two lists of a condition object, empty, and frees them with it.
 */
#include "Zo.Querying.Objects.h"

TQueryingConditionObj::TQueryingConditionObj()
    : FItems(std::make_unique<TObjectList<TQueryingConditionItemObj>>()),
      FConditions(std::make_unique<TObjectList<TQueryingConditionObj>>())
{}

TQueryingConditionObj::~TQueryingConditionObj() = default;
