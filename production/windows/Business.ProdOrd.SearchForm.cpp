/*
 * Builds the order search window and turns what is typed into its filters into a query. The
 * constructor defines the result fields and the filter controls, and FormCreate adapts the grid
 * once the base has set it up. When a search starts, CustomSearch copies the filter values off the
 * screen and returns a function that builds the query from that copy and calls the controller.
 * Statuses travel as names in the data and the query, and become descriptions and coloured discs
 * only for display.
 */
#include "Business.ProdOrd.SearchForm.h"

#include "Base.DataSetGrid.h"
#include "Base.FormVocabulary.h"

#include "Business.Partner.Utils.h"
#include "Business.ProdOrd.Search.Dto.h"
#include "Controller.ProdOrd.h"
#include "Zo.DataSet.Model.h"
#include "Zo.Querying.Impl.h"
#include "Zo.Editors.Number.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>

#include <limits>

// The status is read through ValueRole because the display text may have been replaced by
// ShowDescription, and Parse needs the stored name, such as "Approved", not the description.
void TProdOrdStatusDelegate::initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const
{
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    const TProdOrdStatusEnum status =
        TProdOrdStatusEnumHelper::Parse(AIndex.data(TDataSetTableModel::ValueRole).toString());
    AOption->icon = TProdOrdSearchForm::StatusPicture(status);
    // The style draws an icon only when this flag is set. The model supplies no picture of its own
    // for the column, so it is switched on by hand after the base has filled the option.
    AOption->features |= QStyleOptionViewItem::HasDecoration;
    AOption->decorationSize = QSize(16, 16);
}

void TProdOrdStatusDelegate::ShowDescription(TField& AField)
{
    // Only the text changes; the field's value stays the status name, which the delegate and this
    // function both parse. The lambda captures nothing, so it does not depend on the life of a
    // form.
    AField.OnGetText = [](const TField& AThis, bool) {
        return TProdOrdStatusEnumHelper::GetDescription(TProdOrdStatusEnumHelper::Parse(AThis.AsString()));
    };
}

TProdOrdSearchForm::TProdOrdSearchForm(QWidget* AOwner) : TMainDtoSearchRecordWithFilterBaseForm(AOwner)
{
    setObjectName(QStringLiteral("ProdOrdSearchForm"));
    setWindowTitle(QString::fromUtf8("Pesquisa de ordens de produção"));
    odsRecords()->SetObjectClass(QStringLiteral("TProdOrdSearchDto"));
    AddGridField(QStringLiteral("Title"), ftString, 100, QString::fromUtf8("Título"));
    AddGridField(QStringLiteral("PartnerName"), ftString, 60, QString::fromUtf8("Parceiro de negócio"));
    AddGridField(QStringLiteral("Quantity"), ftInteger, 0, QStringLiteral("Qtde."));
    AddGridField(QStringLiteral("DeliveryDate"), ftDateTime, 0, QStringLiteral("Data prevista de entrega"));
    AddGridField(QStringLiteral("Status"), ftString, 25, QStringLiteral("Status da ordem"));
    AddGridField(QStringLiteral("DraftDate"), ftDateTime, 0, QStringLiteral("Data de abertura"));
    AddGridField(QStringLiteral("ApprovalDate"), ftDateTime, 0, QString::fromUtf8("Data de aprovação"));
    AddGridField(QStringLiteral("CompletionDate"), ftDateTime, 0, QString::fromUtf8("Data de conclusão"));
    AddGridField(QStringLiteral("CancelDate"), ftDateTime, 0, QStringLiteral("Data de cancelamento"));
    // Defined by hand and invisible: the partner's id travels with each record but is not offered
    // as a column.
    TFieldDef partnerId;
    partnerId.Name = QStringLiteral("PartnerId");
    partnerId.DataType = ftInteger;
    partnerId.DisplayLabel = QStringLiteral("Id do parceiro");
    partnerId.Visible = false;
    odsRecords()->AddFieldDef(partnerId);

    auto* filters = new QGridLayout(LayoutGroupFilterContent());
    filters->setContentsMargins(0, 0, 0, 0);
    FId = new TNumberEdit(LayoutGroupFilterContent());
    FId->setObjectName(QStringLiteral("edtId"));
    // Zero is the lowest value and doubles as "no number given": BuildQuery adds no criterion for
    // it.
    FId->setRange(0, std::numeric_limits<int>::max());
    FTitle = new QLineEdit(LayoutGroupFilterContent());
    FTitle->setObjectName(QStringLiteral("edtTitle"));
    FTitle->setMaxLength(100);
    FPartnerName = new QComboBox(LayoutGroupFilterContent());
    FPartnerName->setObjectName(QStringLiteral("cbxPartnerName"));
    // Editable, so part of a name can be typed as well as picked; NoInsert keeps what was typed
    // from being added to the list on Enter.
    FPartnerName->setEditable(true);
    FPartnerName->setInsertPolicy(QComboBox::NoInsert);
    FStatus = new QComboBox(LayoutGroupFilterContent());
    FStatus->setObjectName(QStringLiteral("cbxStatus"));
    // "All" is a marker for this list alone. CaptureFilter turns it into an empty status, so it
    // never reaches the query.
    FStatus->addItem(QStringLiteral("Todos"), QStringLiteral("All"));
    for (const TProdOrdStatusEnum status : {TProdOrdStatusEnum::Draft, TProdOrdStatusEnum::Approved,
                                            TProdOrdStatusEnum::Completed, TProdOrdStatusEnum::Canceled})
        FStatus->addItem(StatusPicture(status), TProdOrdStatusEnumHelper::GetDescription(status),
                         TProdOrdStatusEnumHelper::ToName(status));
    // Found by the stored name rather than by position or caption, so reordering the list or
    // rewording a description does not change the default.
    FStatus->setCurrentIndex(FStatus->findData(QStringLiteral("Approved")));

    AddCaptionedRow(filters, LayoutGroupFilterContent(),
                    {{QString::fromUtf8("Nº da OP"), FId},
                     {QString::fromUtf8("Título"), FTitle},
                     {QString::fromUtf8("Parceiro de negócio"), FPartnerName},
                     {QStringLiteral("Status da ordem"), FStatus}});
    filters->setColumnStretch(1, 2);
    filters->setColumnStretch(2, 2);
    filters->setColumnStretch(3, 1);
    resize(1000, 560);
}

// The base runs first, because the lines after it look up fields and columns that must exist by
// then.
void TProdOrdSearchForm::FormCreate()
{
    TMainDtoSearchRecordWithFilterBaseForm::FormCreate();
    // Unchecked before it is hidden: once hidden, the box can no longer be changed by the user, so
    // this state lasts.
    ctSelectInactiveRecords()->setChecked(false);
    ctSelectInactiveRecords()->hide();
    // The order number is the record's Id, which the base keeps hidden.
    odsRecords()->FieldByName(QStringLiteral("Id")).SetDisplayLabel(QString::fromUtf8("Nº da OP"));
    Grid()->SetColumnHidden(QStringLiteral("Id"), false);
    TProdOrdStatusDelegate::ShowDescription(odsRecords()->FieldByName(QStringLiteral("Status")));
    // A Qt view does not take ownership of its delegate; giving it the grid as parent is what
    // frees it.
    Grid()->SetColumnDelegate(QStringLiteral("Status"), new TProdOrdStatusDelegate(grdRecords()));
    grdRecords()->verticalHeader()->setDefaultSectionSize(40);
    grdRecords()->horizontalHeader()->setFixedHeight(50);
    grdRecords()->setIconSize(QSize(16, 16));
    // The partner filter offers the active customers' names, fetched in the background.
    TPartnerUtils::DrawPartnerCustomerList(FPartnerName);
}

// Reads widgets, so it has to run on the UI thread. The texts are taken as typed, blanks included;
// BuildQuery decides whether they count.
TProdOrdSearchFilter TProdOrdSearchForm::CaptureFilter() const
{
    TProdOrdSearchFilter filter;
    filter.Id = FId->value();
    filter.Title = FTitle->text();
    filter.PartnerName = FPartnerName->currentText();
    const QString status = FStatus->currentData().toString();
    filter.Status = status == QLatin1String("All") ? QString() : status;
    return filter;
}

// Uses nothing but its argument, which is what lets the worker thread call it. Trimming serves
// only the test for blank text; the criterion gets the text untrimmed. With Id 0, title "eixo", no
// partner and status "Approved", the result has two criteria: title contains "eixo" and status
// equals "Approved".
std::shared_ptr<IQuerying> TProdOrdSearchForm::BuildQuery(const TProdOrdSearchFilter& AFilter)
{
    std::shared_ptr<IQuerying> query = TQuerying::New();
    query->GetSort()->AddItem(QStringLiteral("Id"), TQueryingSortEnum::Asc);
    const std::shared_ptr<IQueryingCondition> condition = query->GetCondition();
    if (AFilter.Id != 0)
        condition->AddEqualCriteria(QStringLiteral("Id"), AFilter.Id);
    if (!AFilter.Title.trimmed().isEmpty())
        condition->AddContainsCriteria(QStringLiteral("Title"), AFilter.Title);
    if (!AFilter.PartnerName.trimmed().isEmpty())
        condition->AddContainsCriteria(QStringLiteral("PartnerName"), AFilter.PartnerName);
    if (!AFilter.Status.trimmed().isEmpty())
        condition->AddEqualCriteria(QStringLiteral("Status"), AFilter.Status);
    return query;
}

TMainDtoSearchRecordBaseForm::TCustomSearchFunc TProdOrdSearchForm::CustomSearch()
{
    // Taken here, on the UI thread; the search itself runs on the worker.
    const TProdOrdSearchFilter filter = CaptureFilter();
    // The filter is captured by value and the form is not captured at all, so typing in the
    // filters while the search runs cannot change it.
    return [filter]() -> std::unique_ptr<TObjectListBase> { return TProdOrdController::Search(BuildQuery(filter)); };
}

QIcon TProdOrdSearchForm::StatusPicture(TProdOrdStatusEnum AStatus)
{
    QColor color;
    switch (AStatus) {
    case TProdOrdStatusEnum::Draft:
        color = QColor(0x9E9E9E);
        break;
    case TProdOrdStatusEnum::Approved:
        color = QColor(0x1E88E5);
        break;
    case TProdOrdStatusEnum::Completed:
        color = QColor(0x43A047);
        break;
    // Canceled falls here, together with any status not named above.
    default:
        color = QColor(0xE53935);
        break;
    }
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it must be cleared before drawing or the corners
    // around the disc could show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color.darker(130));
    painter.setBrush(color);
    // The half-pixel start makes the one-pixel outline, centred on 2.5, cover exactly the pixel
    // from 2 to 3. The disc ends at 13.5, leaving a margin of two pixels on each side.
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(pixmap);
}
