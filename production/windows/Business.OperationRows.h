#pragma once

#include "Zo.DataSet.h"

#include <QObject>
#include <QPointer>

#include <functional>

class TObjectDataSet;

// The operation rows of a routing, as two windows hold them: the operations of an order item in the order
// editor and the items of an operation mask. Both are a nested dataset of the window's record with a
// sequence, a job type and a job resource (chosen from two pick lists), the setup and unitary times and the
// remarks. This unit declares those fields with their lookups, keeps the two pick lists and gives the rows
// their rules; the grids that show them are their windows' own (Business.ProdOrd.Grid.Helpers sets up
// what the two grids share). No widgets here.
//
// The rules of both:
// - A new row (not one being loaded) gets the next sequence: 10, then the next multiple of 10 above the
//   largest.
// - The times show as time texts of their seconds; a typed time text becomes the seconds.
// - The job type and the resource: changing the job type (not while the record or the rows are being
//   loaded, and only while the rows are edited) empties the resource and, where the rows have one, sets
//   the batch transfer to the job type's (false for a job type the list does not hold); choosing a job
//   type in the grid posts it at once. The resource can be chosen only on a row with a job type, among the
//   resources of that job type.
// - A row whose job type or resource is inactive is inactive (its grid strikes it out).
// - The pick lists: the job types, and every job resource with each job type it executes.
// - The footers sum the seconds and show the sums as time texts.
//
// What differs between the two:
// - Only the order's rows have a batch transfer (and only the order's job-type list its UsesBatchTransfer).
// - Each has its own labels (the mask: "Id do recurso", "Recurso de trabalho", "Recurso inativo"; the
//   order: "... recurso específico"), its own columns in its own order (its grid's), and the mask's seconds
//   are hidden fields.
// - The inactive filter: the mask's pick lists are filtered to active rows while the mask is being edited
//   and not otherwise (so that inactive names still show while browsing), and its drop-downs offer active
//   rows only while their list is filtered; the order's lists are never filtered, and its drop-downs offer
//   active rows whenever they are open.
// - The mask's lookups also bring the job type's and the resource's inactive flags; the order's the names.
class TOperationRows : public QObject
{
    Q_OBJECT

public:
    enum class TKind { OrderOperations, MaskItems };

    // ARows are the rows (declared by the window as a nested dataset of ARecord); neither is owned.
    TOperationRows(TKind AKind, TObjectDataSet* ARows, TObjectDataSet* ARecord, QObject* AParent);

    TKind Kind() const { return FKind; }
    bool HasBatchTransfer() const { return FKind == TKind::OrderOperations; }
    TObjectDataSet* Rows() const { return FRows; }
    TDataSet* JobTypes() const { return FJobTypes; }
    TDataSet* JobResources() const { return FJobResources; }

    // Declares the fields and the lookups (in the window's construction); ABeforeCommentary declares the
    // fields that stand between the times and the remarks.
    void DeclareFields(const std::function<void()>& ABeforeCommentary = {});
    // Gives the fields their rules, once the dataset has its fields.
    void InstallRules();
    // Fills the two pick lists.
    void LoadPickLists();
    // The mask's lists are filtered to active rows while its record is edited; the order's never are.
    void SetEditing(bool AEditing);
    // Whether the drop-downs offer active rows only while their list is filtered (else whenever open).
    bool OffersActiveRowsOnlyWhileFiltered() const { return FKind == TKind::MaskItems; }
    // True while the record or the rows are being loaded.
    bool IsLoading() const;

    static bool IsInactive(const TRowView& ARow);
    // A sum of seconds as the footers show it.
    static QString TimeSumText(const QVariant& ASeconds);

private:
    void DeclareLookups();
    void InstallTimeTexts();
    void JobTypeChanged(TField& AField);
    void SetBatchTransferOf(TField& AJobType);
    TDataSet* NewPickList(const char* AName, const QList<const char*>& AFields);

    TKind FKind;
    QPointer<TObjectDataSet> FRows;
    QPointer<TObjectDataSet> FRecord;
    TDataSet* FJobTypes = nullptr;
    TDataSet* FJobResources = nullptr;
};
