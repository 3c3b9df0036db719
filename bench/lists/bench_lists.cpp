// The list grid of a search window over 100,000 partners (hidden Id, Slug, Version and Inactive; name, type
// shown through its caption, document), as the partner search shows them:
// - a find: the rows filtered by a text, as the find panel filters them once the typing pauses, against a
//   plain loop of case-folded substring search over the same texts (target <= 3x). The first find after the
//   load also prepares the texts (once per load); it is shown apart.
// - a header click on the name: the rows ordered by the Portuguese collation, against a std::sort over the
//   same collation keys (target <= 2x). The first click also takes the keys (once per load and column); the
//   click that turns the order round uses them.
//
//     bench_lists [rows] [runs]     (default 100000 5; the best run of each side counts)

#include "Base.DataSetGrid.h"
#include "Base.Form.h"
#include "Bench.Environment.h"
#include "Zo.DataSet.h"
#include "Zo.DataSet.Model.h"

#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

int Rows = 100000;
int Runs = 5;

// Plausible partner names: a first word, a second word and a company suffix, accents included.
QString PartnerName(int ARow)
{
    static const QStringList first{QString::fromUtf8("Metalúrgica"), QStringLiteral("Comercial"),
                                   QString::fromUtf8("Indústria"),   QStringLiteral("Auto"),
                                   QStringLiteral("Tintas"),         QString::fromUtf8("Aços"),
                                   QStringLiteral("Usinagem"),       QString::fromUtf8("Fundição"),
                                   QStringLiteral("Ferragens"),      QStringLiteral("Plásticos")};
    static const QStringList second{
        QStringLiteral("Assunção"),   QStringLiteral("Horizonte"),    QStringLiteral("Paulista"),
        QStringLiteral("Campinas"),   QString::fromUtf8("São Jorge"), QStringLiteral("Brasil"),
        QStringLiteral("Real"),       QString::fromUtf8("Itaú"),      QStringLiteral("Esperança"),
        QStringLiteral("Vale Verde"), QStringLiteral("Santa Cruz"),   QStringLiteral("Nova Era")};
    static const QStringList suffix{QStringLiteral("Ltda"), QStringLiteral("S.A."), QStringLiteral("ME"),
                                    QStringLiteral("EPP")};
    return QStringLiteral("%1 %2 %3 %4")
        .arg(first.at(ARow % first.size()), second.at((ARow / first.size()) % second.size()))
        .arg(ARow)
        .arg(suffix.at((ARow / 7) % suffix.size()));
}

QString Document(int ARow) { return QStringLiteral("%1").arg(qint64(ARow) * 7919 + 10000000000000LL); }

class TListForm : public TBaseForm
{
public:
    VW_CLASS_NAME("TListForm")
};

qint64 Best(qint64 A, qint64 B) { return std::min(A, B); }

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc > 1)
        Rows = std::max(10, QByteArray(argv[1]).toInt());
    if (argc > 2)
        Runs = std::max(1, QByteArray(argv[2]).toInt());
    TBenchEnvironment::Build();

    auto* form = TBaseForm::Create<TListForm>();
    auto* rows = new TDataSet(form);
    rows->AddFieldDef(QStringLiteral("Id"), ftInteger);
    rows->AddFieldDef(QStringLiteral("Slug"), ftString, 33);
    rows->AddFieldDef(QStringLiteral("Version"), ftInteger);
    rows->AddFieldDef(QStringLiteral("Inactive"), ftBoolean);
    rows->AddFieldDef(QStringLiteral("Name"), ftString, 60);
    rows->AddFieldDef(QStringLiteral("PartnerType"), ftString, 15);
    rows->AddFieldDef(QStringLiteral("Document"), ftString, 20);
    rows->CreateDataSet();
    rows->FieldByName(QStringLiteral("PartnerType")).OnGetText = [](const TField& AField, bool) {
        return AField.AsString() == QLatin1String("Customer") ? QStringLiteral("Cliente")
                                                              : QStringLiteral("Fornecedor");
    };
    for (int row = 0; row < Rows; ++row) {
        rows->Append();
        rows->FieldByName(QStringLiteral("Id")).SetAsInteger(row + 1);
        rows->FieldByName(QStringLiteral("Slug")).SetAsString(QStringLiteral("%1").arg(row, 32, 16, QLatin1Char('0')));
        rows->FieldByName(QStringLiteral("Version")).SetAsInteger(1);
        rows->FieldByName(QStringLiteral("Inactive")).SetAsBoolean(false);
        rows->FieldByName(QStringLiteral("Name")).SetAsString(PartnerName(row));
        rows->FieldByName(QStringLiteral("PartnerType"))
            .SetAsString(row % 3 ? QStringLiteral("Customer") : QStringLiteral("Supplier"));
        rows->FieldByName(QStringLiteral("Document")).SetAsString(Document(row));
        rows->Post();
    }
    rows->First();

    // The partner search's grid.
    TDataSetGridOptions options;
    options.Buttons = 0;
    options.ReadOnly = true;
    options.Sortable = true;
    options.RowIndicator = true;
    const QStringList fields{"Id", "Slug", "Version", "Inactive", "Name", "PartnerType", "Document"};
    auto* grid = new TDataSetGrid(rows, TDataSetGrid::FieldColumns(fields), options, form);
    for (const char* hidden : {"Id", "Slug", "Version", "Inactive"})
        grid->SetColumnHidden(QLatin1String(hidden));
    auto* layout = form->layout() ? form->layout() : new QVBoxLayout(form);
    layout->addWidget(grid);
    form->resize(752, 553);
    form->show();
    QCoreApplication::processEvents();

    // The texts the user sees in the shown columns, case-folded, for the plain loop.
    const int name = rows->FieldIndex(QStringLiteral("Name"));
    const int type = rows->FieldIndex(QStringLiteral("PartnerType"));
    const int document = rows->FieldIndex(QStringLiteral("Document"));
    std::vector<QString> texts;
    texts.reserve(std::size_t(Rows) * 3);
    for (int row = 0; row < Rows; ++row)
        for (const int field : {name, type, document})
            texts.push_back(rows->RowAt(row).DisplayText(field).toCaseFolded());

    // A find as a user types one: each text is the last of a pause in typing.
    const QStringList finds{QStringLiteral("a"),    QStringLiteral("as"),          QStringLiteral("ass"),
                            QStringLiteral("assu"), QString::fromUtf8("assunção"), QStringLiteral("metal"),
                            QStringLiteral("1234"), QStringLiteral("cliente"),     QStringLiteral("nada disso")};
    QElapsedTimer timer;
    timer.start();
    grid->FindPanel()->setText(finds.first());
    grid->ApplyFind();
    const qint64 firstFind = timer.nsecsElapsed();
    grid->FindPanel()->clear();

    qint64 findOurs = 0;
    qint64 findBare = 0;
    int shown = 0;
    int counted = 0;
    for (const QString& find : finds) {
        qint64 ours = std::numeric_limits<qint64>::max();
        qint64 bare = std::numeric_limits<qint64>::max();
        for (int run = 0; run < Runs; ++run) {
            grid->FindPanel()->clear(); // every row shown again, at once
            timer.restart();
            grid->FindPanel()->setText(find);
            grid->ApplyFind();
            ours = Best(ours, timer.nsecsElapsed());
            shown = grid->Proxy()->rowCount();

            timer.restart();
            const QString needle = find.trimmed().toCaseFolded();
            int count = 0;
            for (int row = 0; row < Rows; ++row) {
                const QString* cells = texts.data() + std::size_t(row) * 3;
                for (int cell = 0; cell < 3; ++cell)
                    if (cells[cell].contains(needle)) {
                        ++count;
                        break;
                    }
            }
            bare = Best(bare, timer.nsecsElapsed());
            counted = count;
        }
        if (shown != counted) {
            std::fprintf(stderr, "find \"%s\": the grid shows %d rows, the loop counts %d\n", qPrintable(find), shown,
                         counted);
            return 1;
        }
        findOurs += ours;
        findBare += bare;
    }
    grid->FindPanel()->clear();
    QCoreApplication::processEvents();

    // A header click on the name, then the click that turns the order round, against std::sort over the
    // same collation keys.
    QCollator collator{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(std::size_t(Rows));
    for (int row = 0; row < Rows; ++row)
        keys.push_back(collator.sortKey(rows->RowAt(row).DisplayText(name)));
    QTableView* view = grid->View();
    const int nameColumn = grid->ColumnOf(QStringLiteral("Name"));
    timer.restart();
    view->sortByColumn(nameColumn, Qt::AscendingOrder);
    const qint64 firstSort = timer.nsecsElapsed();
    qint64 sortOurs = std::numeric_limits<qint64>::max();
    qint64 sortBare = std::numeric_limits<qint64>::max();
    for (int run = 0; run < Runs; ++run) {
        timer.restart();
        view->sortByColumn(nameColumn, run % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
        sortOurs = Best(sortOurs, timer.nsecsElapsed());

        std::vector<QCollatorSortKey> copy = keys;
        timer.restart();
        std::sort(copy.begin(), copy.end(),
                  [](const QCollatorSortKey& A, const QCollatorSortKey& B) { return A.compare(B) < 0; });
        sortBare = Best(sortBare, timer.nsecsElapsed());
    }
    // The order shown is the collation's.
    view->sortByColumn(nameColumn, Qt::AscendingOrder);
    const QAbstractItemModel* model = view->model();
    for (int row = 1; row < std::min(Rows, 2000); ++row)
        if (collator.compare(model->index(row - 1, nameColumn).data().toString(),
                             model->index(row, nameColumn).data().toString())
            > 0)
        {
            std::fprintf(stderr, "rows %d and %d out of order\n", row - 1, row);
            return 1;
        }

    std::printf("lists: a grid over %d partners (3 shown columns), best of %d runs\n", Rows, Runs);
    std::printf("  first find after the load (texts prepared): %8.2f ms\n", firstFind / 1e6);
    std::printf("  %lld finds as typed                        : %8.2f ms; plain loop %8.2f ms\n",
                static_cast<long long>(finds.size()), findOurs / 1e6, findBare / 1e6);
    std::printf("  ratio find / plain loop: %.2fx (target <= 3x)\n", double(findOurs) / double(findBare));
    std::printf("  first header click (keys taken)            : %8.2f ms\n", firstSort / 1e6);
    std::printf("  header click by name                       : %8.2f ms; std::sort of the keys %8.2f ms\n",
                sortOurs / 1e6, sortBare / 1e6);
    std::printf("  ratio sort / std::sort: %.2fx (target <= 2x)\n", double(sortOurs) / double(sortBare));
    std::printf("  ratio first header click / std::sort: %.2fx\n", double(firstSort) / double(sortBare));
    delete form;
    return TBenchEnvironment::Failures() == 0 ? 0 : 1;
}
