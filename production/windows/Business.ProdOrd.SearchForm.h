#pragma once

#include "Business.MainDto.SearchRecordWithFilter.BaseForm.h"
#include "Business.ProdOrd.Enums.h"

#include <QIcon>
#include <QStyledItemDelegate>

#include <memory>

class IQuerying;
class QComboBox;
class QLineEdit;
class QSpinBox;

// A column of order status names (the dataset's value) drawn with the status's picture beside its display
// text; the order search and production management show their status columns so.
class TProdOrdStatusDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The field's display text becomes the status's description ("Aprovado" for "Approved"): what the
    // column shows is then what its list finds and sorts by.
    static void ShowDescription(TField& AField);

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override;
};

// The filter values of the order search, as they stood on the screen when a search began.
struct TProdOrdSearchFilter
{
    int Id = 0;
    QString Title;
    QString PartnerName;
    // A status name ("Approved"); empty for every status.
    QString Status;
};

// The modal search of production orders with its filters (order number, title, customer, status; the
// status starts at "Aprovado"). The search reads "/productionorders" sorted by Id. It pairs with
// TProdOrdMainForm by name. The base's box for inactive records is not used.
class TProdOrdSearchForm : public TMainDtoSearchRecordWithFilterBaseForm
{
    Q_OBJECT

public:
    explicit TProdOrdSearchForm(QWidget* AOwner = nullptr);
    VW_CLASS_NAME("TProdOrdSearchForm")

    // The filters now (UI thread).
    TProdOrdSearchFilter CaptureFilter() const;
    // The query of a filter: the criteria in the order of the filters, each only when it is set (a number
    // of 0, a blank text and "Todos" add nothing), sorted by Id ascending.
    static std::shared_ptr<IQuerying> BuildQuery(const TProdOrdSearchFilter& AFilter);

    // The picture of a status in the status list and the result grid.
    static QIcon StatusPicture(TProdOrdStatusEnum AStatus);

    QSpinBox* edtId() const { return FId; }
    QLineEdit* edtTitle() const { return FTitle; }
    QComboBox* cbxPartnerName() const { return FPartnerName; }
    QComboBox* cbxStatus() const { return FStatus; }

protected:
    void FormCreate() override;
    TCustomSearchFunc CustomSearch() override;

private:
    QSpinBox* FId = nullptr;
    QLineEdit* FTitle = nullptr;
    QComboBox* FPartnerName = nullptr;
    QComboBox* FStatus = nullptr;
};
