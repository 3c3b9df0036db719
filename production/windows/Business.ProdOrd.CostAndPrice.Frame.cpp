/*
 * Shows a price breakdown as a grid of edits beside a pie, and runs the recalculation that its
 * subclasses fill in. FValues holds the working numbers and the one-row dataset FData holds the
 * last accepted ones, so FData is also what a failed step returns to. A change enters through a
 * notification or a typed total price, passes through ExecuteSettingValue, and reaches the edits
 * from FData by ShowValues. FIsSettingValue marks a recalculation in progress and stops the writes
 * it makes from starting another. The three editable percents are bound to the order's own fields
 * instead.
 */
#include "Business.ProdOrd.CostAndPrice.Frame.h"

#include "Business.ProdOrd.CostAndPrice.Chart.Frame.h"
#include "Business.ProdOrd.CostAndPrice.Edits.h"
#include "Business.ProdOrd.CostAndPrice.Functions.h"
#include "Zo.DataSet.Links.h"
#include "Zo.DataSet.h"
#include "Zo.Dialogs.Utils.h"
#include "Zo.ResourceUtils.h"
#include "Zo.Skin.Colors.h"
#include "Zo.Skin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {

// The display fields, in the order of the display dataset.
const char* const DisplayFields[] = {
    "ProfitMarginPercent",
    "ProfitMarginUnitaryValue",
    "ProfitMarginTotalValue",
    "FixedExpensePercent",
    "FixedExpenseUnitaryValue",
    "FixedExpenseTotalValue",
    "VariableExpensePercent",
    "VariableExpenseUnitaryValue",
    "VariableExpenseTotalValue",
    "CostPercent",
    "CostUnitaryValue",
    "CostTotalValue",
    "PricePercent",
    "PriceUnitaryValue",
    "PriceTotalValue",
};

// Where each display field lives in the values.
double* ValueOf(TCostAndPriceValues& AValues, int AIndex)
{
    // The entries must stand in the same order as DisplayFields, since the index is the only link
    // between the two. A new display field needs an entry in both, or the loops read past this
    // array. AIndex is not checked.
    double* const places[] = {
        &AValues.ProfitMarginPercent,
        &AValues.ProfitMarginUnitaryValue,
        &AValues.ProfitMarginTotalValue,
        &AValues.FixedExpensePercent,
        &AValues.FixedExpenseUnitaryValue,
        &AValues.FixedExpenseTotalValue,
        &AValues.VariableExpensePercent,
        &AValues.VariableExpenseUnitaryValue,
        &AValues.VariableExpenseTotalValue,
        &AValues.CostPercent,
        &AValues.CostUnitaryValue,
        &AValues.CostTotalValue,
        &AValues.PricePercent,
        &AValues.PriceUnitaryValue,
        &AValues.PriceTotalValue,
    };
    return places[AIndex];
}

// Taken from the name list, so the loops that copy values in and out follow it when it grows.
constexpr int DisplayFieldCount = sizeof(DisplayFields) / sizeof(DisplayFields[0]);

// The texts of one row's tip, as UTF-8. Footer may be null, and the tip then has no last
// paragraph.
struct TScreenTip
{
    const char* Header;
    const char* Description;
    const char* Footer;
};

// The screen tips of the five rows, from the top.
const TScreenTip ScreenTips[] = {
    {"Preço de venda (PV)",
     "É formado levando em consideração os aspectos de produção de um bem ou de criação de um serviço, com a "
     "aplicação dos custos diretos e indiretos e a agregação da margem de lucro.",
     "PV = C + DF + DV + ML"},
    {"Custo (C)",
     "Montante ou o valor financeiro empreendido relativo a bens ou serviços adquiridos e utilizados no processo de "
     "transformação de produtos ou na criação e execução de serviços.",
     "C = Valor total de operações + Valor total de outros custos"},
    {"Despesa fixa (DF)",
     "Despesas periódicas, que ocorrem todos os meses, não dependendo do volume de negócios fechados e/ou da "
     "produção realizada.",
     "Ex.: Salários administrativos, contabilidade, softwares."},
    {"Despesa variável (DV)",
     "Despesas que estão ligadas à operação e, diferentemente das despesas fixas, são alteradas de acordo com a "
     "productividade do negócio.",
     "Ex.: Impostos, comissões, frete."},
    {"Margem de lucro (ML)",
     "Porcentagem do preço de um produto ou serviço que corresponde ao lucro da empresa, ou seja,é o resultado da "
     "subtração das despesas e dos custos do preço do produto ou serviço, em relação a esse preço.",
     nullptr},
};

// Each text is escaped so that a character such as "&" shows as itself, and the outer qt tag makes
// Qt treat the tip as rich text, which also lets long descriptions wrap.
QString ScreenTipHtml(const TScreenTip& ATip)
{
    QString html = QStringLiteral("<p><b>") + QString::fromUtf8(ATip.Header).toHtmlEscaped()
                   + QStringLiteral("</b></p><p>") + QString::fromUtf8(ATip.Description).toHtmlEscaped()
                   + QStringLiteral("</p>");
    if (ATip.Footer)
        html += QStringLiteral("<p><i>") + QString::fromUtf8(ATip.Footer).toHtmlEscaped() + QStringLiteral("</i></p>");
    return QStringLiteral("<qt>") + html + QStringLiteral("</qt>");
}

} // namespace

// The order of construction matters: the dataset and its row come first, then the edits, then the
// links that need those edits, and at the end the reset and the colours, which touch all of them.
// Both the observer and the order dataset may be null.
TProdOrdCostAndPriceFrame::TProdOrdCostAndPriceFrame(QWidget* AHostPanel, TDataSet* AProdOrdDataSet,
                                                     TCostAndPriceObserver* AObserver)
    : TBaseLayoutFrame(AHostPanel), FProdOrd(AProdOrdDataSet)
{
    setObjectName(QStringLiteral("ProdOrdCostAndPriceFrame"));
    FData = new TDataSet(this);
    FData->setObjectName(QStringLiteral("cdsData"));
    for (const char* name : DisplayFields)
        FData->AddFieldDef(QLatin1String(name), ftFloat);
    FData->CreateDataSet();
    // This one row stays for the life of the panel. Later writes edit it and post again; no other
    // row is added.
    FData->Append();
    FData->Post();
    // Both a typed price and WriteDisplayValues set this field. In the second case FIsSettingValue
    // is already true, so a handler that goes through ExecuteSettingValue does nothing and the
    // recalculation does not call itself.
    FData->FieldByName(QStringLiteral("PriceTotalValue")).OnChange = [this](TField& AField) {
        PriceTotalValueChanged(AField.AsFloat());
    };

    BuildLayout();
    if (AObserver)
        AObserver->AddListener(this);
    BindPercentEdits(AProdOrdDataSet);
    if (AHostPanel)
        AHostPanel->resize(650, 170);
    ResetValues();
    ApplyReadOnly();
}

TProdOrdCostAndPriceFrame::~TProdOrdCostAndPriceFrame() = default;

// Row 0 holds the column headers and rows 1 to 5 the values. Column 0 is the tip picture, 1 the
// caption, and 2 to 4 the unit value, total and percent. The chart stands to the right of the
// grid.
void TProdOrdCostAndPriceFrame::BuildLayout()
{
    auto* content = new QHBoxLayout();
    content->setContentsMargins(0, 0, 0, 0);
    MainLayoutControlGroupRoot()->addLayout(content, 1);
    auto* grid = new QGridLayout();
    grid->setObjectName(QStringLiteral("LayoutGrid"));
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    content->addLayout(grid, 1);

    const QString columns[] = {QString::fromUtf8("Valor unitário"), QStringLiteral("Valor total"),
                               QStringLiteral("Represent. (%)")};
    for (int c = 0; c < 3; ++c) {
        auto* header = new QLabel(columns[c], MainLayoutControl());
        header->setAlignment(Qt::AlignCenter);
        grid->addWidget(header, 0, 2 + c);
        grid->setColumnStretch(2 + c, 1);
    }

    const QString rows[] = {QString::fromUtf8("(=) Preço de venda"), QStringLiteral("(+) Custo"),
                            QStringLiteral("(+) Despesa fixa"), QString::fromUtf8("(+) Despesa variável"),
                            QStringLiteral("(+) Margem de lucro")};
    // The captions, these prefixes, the three pointer tables below and ScreenTips are all read
    // with the same row index, so a row must be moved in all of them together. The prefixes also
    // form the object names, such as "edtCostTotalValue".
    const QString prefixes[] = {QStringLiteral("Price"), QStringLiteral("Cost"), QStringLiteral("FixedExpense"),
                                QStringLiteral("VariableExpense"), QStringLiteral("ProfitMargin")};
    // Pointers to the member pointers, so that the loop can create each edit and store it in its
    // own member.
    TCostAndPriceMoneyEdit** unitary[] = {&FPriceUnitary, &FCostUnitary, &FFixedUnitary, &FVariableUnitary,
                                          &FProfitUnitary};
    TCostAndPriceMoneyEdit** total[] = {&FPriceTotal, &FCostTotal, &FFixedTotal, &FVariableTotal, &FProfitTotal};
    TCostAndPricePercentEdit** percent[] = {&FPricePercent, &FCostPercent, &FFixedPercent, &FVariablePercent,
                                            &FProfitPercent};
    QPixmap hint;
    try {
        hint = TDialogsUtils::LoadPixmap(QStringLiteral("IM_DLG_INFO_16"));
    } catch (const std::exception&) {
        // Without the picture the row keeps its tip on an empty label.
    }
    for (int r = 0; r < 5; ++r) {
        auto* picture = new QLabel(MainLayoutControl());
        picture->setObjectName(QStringLiteral("imgHint") + prefixes[r]);
        picture->setPixmap(hint);
        picture->setToolTip(ScreenTipHtml(ScreenTips[r]));
        picture->setFixedSize(16, 16);
        FHints.append(picture);
        grid->addWidget(picture, r + 1, 0);

        auto* caption = new QLabel(rows[r], MainLayoutControl());
        if (r == 0) {
            QFont bold = caption->font();
            bold.setBold(true);
            caption->setFont(bold);
        }
        grid->addWidget(caption, r + 1, 1);

        *unitary[r] = new TCostAndPriceMoneyEdit(MainLayoutControl());
        (*unitary[r])->setObjectName(QStringLiteral("edt") + prefixes[r] + QStringLiteral("UnitaryValue"));
        *total[r] = new TCostAndPriceMoneyEdit(MainLayoutControl());
        (*total[r])->setObjectName(QStringLiteral("edt") + prefixes[r] + QStringLiteral("TotalValue"));
        *percent[r] = new TCostAndPricePercentEdit(MainLayoutControl());
        (*percent[r])->setObjectName(QStringLiteral("edt") + prefixes[r] + QStringLiteral("Percent"));
        grid->addWidget(*unitary[r], r + 1, 2);
        grid->addWidget(*total[r], r + 1, 3);
        grid->addWidget(*percent[r], r + 1, 4);
        caption->setBuddy(*total[r]);
    }
    // The empty row under the five value rows takes the spare height and keeps them together at
    // the top.
    grid->setRowStretch(6, 1);

    FChartPanel = new QWidget(MainLayoutControl());
    FChartPanel->setObjectName(QStringLiteral("ChartPanel"));
    // With a fixed chart width, extra width goes to the three edit columns.
    FChartPanel->setFixedWidth(150);
    content->addWidget(FChartPanel);
    FChart = TBaseFrame::Create<TProdOrdCostAndPriceChartFrame>(FChartPanel);

    // Repricing waits for Enter or the loss of focus: the digits of 1500 would otherwise pass
    // through prices of 1, 15 and 150, some of which could be refused.
    connect(FPriceTotal, &QAbstractSpinBox::editingFinished, this, [this] { PriceTotalEditFinished(); });
}

// Can be called again to move to another dataset, or with null to unbind. The old links go first,
// so that an edit is not tied to two fields.
void TProdOrdCostAndPriceFrame::BindPercentEdits(TDataSet* ADataSet)
{
    // A link may have been destroyed elsewhere already; its QPointer is then null and the delete
    // does nothing. Deleting a link also ends its editingFinished connection.
    for (const QPointer<TFieldLink>& link : FPercentLinks)
        delete link.data();
    FPercentLinks.clear();
    if (!ADataSet)
        return;
    const std::pair<TCostAndPricePercentEdit*, const char*> bound[] = {
        {FFixedPercent, "FixedExpensePercent"},
        {FVariablePercent, "VariableExpensePercent"},
        {FProfitPercent, "ProfitMarginPercent"},
    };
    for (const auto& [edit, field] : bound) {
        TFieldLink* link = CreateFieldLink(edit, ADataSet, QLatin1String(field));
        // A new link takes the current lock, so binding again does not open a read-only panel.
        link->SetLocked(FReadOnly);
        FPercentLinks.append(link);
        // After the link wrote the typed value: a refused value was put back into the field while the link
        // was writing, so read the field again.
        connect(edit, &QAbstractSpinBox::editingFinished, link, &TFieldLink::Refresh);
    }
}

// Affects the total price and the three bound percents; the other eleven edits are read-only in
// either state.
void TProdOrdCostAndPriceFrame::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    ApplyReadOnly();
}

// Sets the lock and the background together, so the colour shows which edits accept input. Run
// again after a skin change, because the colours are stored in each edit's palette.
void TProdOrdCostAndPriceFrame::ApplyReadOnly()
{
    // The current skin is asked for only once its container exists; until then the panel is
    // painted as for a light skin.
    const bool dark = TSkinContainerSingleton::Instantiated() && TSkin::GetCurrentSkin() == TSkinNameEnum::Dark;
    const QColor readOnlyColor =
        dark ? TSkinColors::GetLayoutControlColor() : TSkinColors::GetGridLikeControlContentEvenColor();
    const QColor editableColor = TSkinColors::GetContentColor();
    const auto paint = [&](QAbstractSpinBox* AEdit, bool AReadOnly) {
        QPalette palette = AEdit->palette();
        palette.setColor(QPalette::Base, AReadOnly ? readOnlyColor : editableColor);
        AEdit->setPalette(palette);
    };
    // These show derived values, or a cost that comes from outside the panel, so typing in them
    // would have no meaning.
    QAbstractSpinBox* const alwaysReadOnly[] = {FPriceUnitary,  FCostUnitary,  FFixedUnitary, FVariableUnitary,
                                                FProfitUnitary, FCostTotal,    FFixedTotal,   FVariableTotal,
                                                FProfitTotal,   FPricePercent, FCostPercent};
    for (QAbstractSpinBox* edit : alwaysReadOnly) {
        edit->setReadOnly(true);
        paint(edit, true);
    }
    FPriceTotal->setReadOnly(FReadOnly);
    paint(FPriceTotal, FReadOnly);
    for (const QPointer<TFieldLink>& link : FPercentLinks)
        if (link)
            link->SetLocked(FReadOnly);
    QAbstractSpinBox* const bound[] = {FFixedPercent, FVariablePercent, FProfitPercent};
    // Asked after the links were locked or unlocked: an edit can be read-only on its own while the
    // panel is not, and its colour must show that.
    for (QAbstractSpinBox* edit : bound)
        paint(edit, FReadOnly || edit->isReadOnly());
}

void TProdOrdCostAndPriceFrame::SkinChanged(TSkinNameEnum ASkin)
{
    TBaseLayoutFrame::SkinChanged(ASkin);
    // The edits do not exist until BuildLayout has run; one of them stands for all, since they are
    // created together.
    if (FPriceTotal)
        ApplyReadOnly();
}

// The notifications do nothing by default, so a panel overrides just those that concern it.
void TProdOrdCostAndPriceFrame::OnChangeQuantity(int, double) {}

void TProdOrdCostAndPriceFrame::OnChangeExpectedCostValue(double) {}

// The expected panel leaves this one as it is: the realized cost does not enter its planning.
void TProdOrdCostAndPriceFrame::OnChangeRealizedCostValue(double) {}

void TProdOrdCostAndPriceFrame::OnChangeProfitMarginPercent(double) {}

void TProdOrdCostAndPriceFrame::OnChangeFixedExpensePercent(double) {}

void TProdOrdCostAndPriceFrame::OnChangeVariableExpensePercent(double) {}

// Runs one change as a unit. AStep changes FValues and may throw to refuse the change. A call made
// while another is running is dropped, not queued.
void TProdOrdCostAndPriceFrame::ExecuteSettingValue(const std::function<void()>& AStep)
{
    if (FIsSettingValue)
        return;
    FIsSettingValue = true;
    try {
        AStep();
        CalculateUnitaryValues();
        UpdateChart();
        // Written last, so that until everything before it has succeeded FData still holds the
        // previous values for the way back.
        WriteDisplayValues();
    } catch (const std::exception&) {
        // Back to what the display still shows (an edit of the display that started this is dropped).
        try {
            // A typed price has put the row into edit with the new number in it. Cancelling brings
            // back the posted price, which ReadDisplayValues then copies into FValues.
            if (FData->IsEditing())
                FData->Cancel();
            ReadDisplayValues();
            UpdateChart();
        } catch (const std::exception&) {
        }
    }
    FIsSettingValue = false;
    // Runs after success and failure alike, so a refused price also disappears from the edit.
    ShowValues();
}

// Works from the totals, so it must follow the step that sets them. A total of 100 over a quantity
// of 4 gives 25; the unit values are not rounded here.
void TProdOrdCostAndPriceFrame::CalculateUnitaryValues()
{
    using F = TCostAndPriceFunctions;
    const int quantity = FValues.Quantity;
    FValues.PriceUnitaryValue = F::DivideOrZero(FValues.PriceTotalValue, quantity);
    FValues.CostUnitaryValue = F::DivideOrZero(FValues.CostTotalValue, quantity);
    FValues.FixedExpenseUnitaryValue = F::DivideOrZero(FValues.FixedExpenseTotalValue, quantity);
    FValues.VariableExpenseUnitaryValue = F::DivideOrZero(FValues.VariableExpenseTotalValue, quantity);
    FValues.ProfitMarginUnitaryValue = F::DivideOrZero(FValues.ProfitMarginTotalValue, quantity);
}

// Without a cost there is nothing to divide, so the whole chart panel is hidden and the grid takes
// its width. The hidden chart keeps its old slices until the cost is above 0 again.
void TProdOrdCostAndPriceFrame::UpdateChart()
{
    const bool visible = FValues.CostTotalValue > 0.0;
    FChartPanel->setVisible(visible);
    if (visible)
        FChart->SetValues(FValues.CostPercent, FValues.FixedExpensePercent, FValues.VariableExpensePercent,
                          FValues.ProfitMarginPercent);
}

void TProdOrdCostAndPriceFrame::ResetValues()
{
    const bool wasSetting = FIsSettingValue;
    FIsSettingValue = true;
    // Puts the flag back on the way out even if a write below throws; left at true, it would make
    // the panel ignore later changes. The former value is restored instead of false, so a reset
    // during a recalculation does not end its protection.
    struct TRestore
    {
        bool& Flag;
        bool Value;
        ~TRestore() { Flag = Value; }
    } restore{FIsSettingValue, wasSetting};
    FValues = TCostAndPriceValues();
    WriteDisplayValues();
    CalculateUnitaryValues();
    UpdateChart();
    ShowValues();
}

// When a typed price started the recalculation the row is already in edit, so that edit is
// continued, and the Post here completes it.
void TProdOrdCostAndPriceFrame::WriteDisplayValues()
{
    if (!FData->IsEditing())
        FData->Edit();
    for (int i = 0; i < DisplayFieldCount; ++i)
        FData->FieldByName(QLatin1String(DisplayFields[i])).SetAsFloat(*ValueOf(FValues, i));
    FData->Post();
}

// The way back from the last posted row. The quantity is not a display field, so it keeps its
// latest value.
void TProdOrdCostAndPriceFrame::ReadDisplayValues()
{
    for (int i = 0; i < DisplayFieldCount; ++i)
        *ValueOf(FValues, i) = FData->FieldByName(QLatin1String(DisplayFields[i])).AsFloat();
}

// Fills twelve edits. The three bound percents are absent because their field links show the
// order's fields, and a second writer could overwrite what the user is typing there.
void TProdOrdCostAndPriceFrame::ShowValues()
{
    const std::pair<QDoubleSpinBox*, const char*> shown[] = {
        {FPriceUnitary, "PriceUnitaryValue"},
        {FPriceTotal, "PriceTotalValue"},
        {FPricePercent, "PricePercent"},
        {FCostUnitary, "CostUnitaryValue"},
        {FCostTotal, "CostTotalValue"},
        {FCostPercent, "CostPercent"},
        {FFixedUnitary, "FixedExpenseUnitaryValue"},
        {FFixedTotal, "FixedExpenseTotalValue"},
        {FVariableUnitary, "VariableExpenseUnitaryValue"},
        {FVariableTotal, "VariableExpenseTotalValue"},
        {FProfitUnitary, "ProfitMarginUnitaryValue"},
        {FProfitTotal, "ProfitMarginTotalValue"},
    };
    for (const auto& [edit, field] : shown) {
        // Keeps a value set by the program from being announced as a change.
        const QSignalBlocker blocker(edit);
        edit->setValue(FData->FieldByName(QLatin1String(field)).AsFloat());
    }
}

// Passes a typed price into the dataset field, whose OnChange starts the repricing.
void TProdOrdCostAndPriceFrame::PriceTotalEditFinished()
{
    if (FReadOnly || FIsSettingValue)
        return;
    const double typed = FPriceTotal->value();
    TField& field = FData->FieldByName(QStringLiteral("PriceTotalValue"));
    // editingFinished also comes when the edit merely loses focus; a value exactly equal to the
    // stored one ends here.
    if (typed == field.AsFloat())
        return;
    try {
        if (!FData->IsEditing())
            FData->Edit();
        // The whole recalculation runs inside this assignment. On success it has posted the row
        // and on refusal it has cancelled the edit, so the row is normally out of edit when
        // control returns, and the check below avoids a second Post.
        field.SetAsFloat(typed);
        if (FData->IsEditing())
            FData->Post();
    } catch (const std::exception&) {
        // Leaves the row as last posted, so that the next typed price starts from a closed edit.
        if (FData->IsEditing())
            FData->Cancel();
    }
    // Shows the outcome in either case: the accepted price with its new breakdown, or the previous
    // one.
    ShowValues();
}
