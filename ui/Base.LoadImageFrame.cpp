/*
 * Shows a picture held in a dataset field and lets the user replace, clear, copy or save it. The
 * field link made in the constructor ties the label to the field; loading and clearing write to
 * the field and leave the label alone. The dataset's StateChanged signal switches the two actions,
 * and the writing methods ask CanChangeImage again before they touch the field. Saving writes the
 * field's stored bytes, while copying takes the pixmap on display.
 */
#include "Base.LoadImageFrame.h"

#include "Zo.Components.Functions.h"
#include "Zo.DataSet.Links.h"
#include "Zo.DataSet.h"
#include "Zo.Dialogs.Exceptions.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

// A function-local static, built on first use and shared by all frames, so a chooser set once
// answers for every one of them.
TBaseLoadImageFrame::TFileChooser& Chooser()
{
    static TBaseLoadImageFrame::TFileChooser chooser;
    return chooser;
}

} // namespace

QString TBaseLoadImageFrame::PictureFilter()
{
    return QStringLiteral("All (*.jpg *.jpeg *.png *.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
                          "Portable Network Graphics (*.png);;Bitmaps (*.bmp)");
}

void TBaseLoadImageFrame::SetFileChooser(TFileChooser AChooser) { Chooser() = std::move(AChooser); }

TBaseLoadImageFrame::TBaseLoadImageFrame(QWidget* AOwner, TDataSet* ADataSet, const QString& AImageFieldName)
    : TBaseFrame(AOwner), FDataSet(ADataSet), FFieldName(AImageFieldName)
{
    FImage = new QLabel(this);
    FImage->setObjectName(QStringLiteral("ctImage"));
    FImage->setAlignment(Qt::AlignCenter);
    FImage->setMinimumSize(64, 64);
    FImage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    FImage->setFocusPolicy(Qt::NoFocus);
    FImage->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FImage, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        QMenu menu(FImage);
        QAction* copy = menu.addAction(QStringLiteral("Copiar"));
        QAction* save = menu.addAction(QStringLiteral("Salvar como..."));
        // The menu is built anew for each request, so this reflects what the label holds at that
        // moment.
        const bool hasPicture = !FImage->pixmap().isNull();
        copy->setEnabled(hasPicture);
        save->setEnabled(hasPicture);
        QAction* chosen = menu.exec(FImage->mapToGlobal(APos));
        if (chosen == copy)
            ActionList()->Run([this] { CopyImage(); });
        else if (chosen == save)
            ActionList()->Run([this] { SaveImage(); });
    });
    RootLayout()->addWidget(FImage, 1);
    RootLayout()->addSpacing(8);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("GridPanel1"));
    strip->setFixedHeight(25);
    auto* grid = new QGridLayout(strip);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(1, 8);
    grid->setColumnStretch(2, 1);
    FLoadImage = ActionList()->AddAction(
        QStringLiteral("Carregar"), [this] { LoadImageExecute(); }, QStringLiteral("acLoadImage"));
    FClearImage = ActionList()->AddAction(
        QStringLiteral("Limpar"), [this] { ClearImageExecute(); }, QStringLiteral("acClearImage"));
    FLoadButton = new QPushButton(strip);
    FLoadButton->setObjectName(QStringLiteral("btLoadImage"));
    FClearButton = new QPushButton(strip);
    FClearButton->setObjectName(QStringLiteral("btClearImage"));
    grid->addWidget(FLoadButton, 0, 0);
    grid->addWidget(FClearButton, 0, 2);
    TComponentFunctions::BindButtonToAction(FLoadButton, FLoadImage);
    TComponentFunctions::BindButtonToAction(FClearButton, FClearImage);
    RootLayout()->addWidget(strip);

    if (ADataSet) {
        FLink = CreateFieldLink(FImage, ADataSet, AImageFieldName);
        connect(ADataSet, &TDataSet::StateChanged, this, [this] { DataSetStateChanged(); });
    }
    // No StateChanged has arrived yet, so the first state is applied by hand; without a dataset
    // both actions end up disabled.
    DataSetStateChanged();
}

bool TBaseLoadImageFrame::CanChangeImage() const
{
    // FDataSet is a QPointer, so this also covers a dataset destroyed before the frame.
    if (!FDataSet)
        return false;
    const TDataSetState state = FDataSet->State();
    return (state == dsEdit || state == dsInsert) && FDataSet->FindField(FFieldName) != nullptr;
}

void TBaseLoadImageFrame::DataSetStateChanged()
{
    // Looks at the state alone; whether the field exists is left to CanChangeImage when an action
    // runs.
    const bool editing = FDataSet && (FDataSet->State() == dsEdit || FDataSet->State() == dsInsert);
    FLoadImage->setEnabled(editing);
    FClearImage->setEnabled(editing);
}

void TBaseLoadImageFrame::LoadImageExecute()
{
    if (!CanChangeImage())
        return;
    const QString file = Chooser() ? Chooser()(this, PictureFilter())
                                   : QFileDialog::getOpenFileName(this, QString(), QString(), PictureFilter());
    if (file.isEmpty())
        return;
    LoadImageFile(file);
}

void TBaseLoadImageFrame::LoadImageFile(const QString& AFileName)
{
    // Asked again although LoadImageExecute did so: this method is public, and the dataset may
    // have left its editing state while the file dialog was open.
    if (!CanChangeImage())
        return;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDialogException(QStringLiteral("Não foi possível abrir o arquivo selecionado."))
            .AddDetails(file.errorString());
    // Tested before readAll, so an oversized file is not read into memory. The limit is 5 * 1024 *
    // 1024 = 5242880 bytes; a file of exactly that size passes, and the message shows 5242880 /
    // 1048576 = 5.
    if (file.size() > MaxImageBytes)
        throw EDialogException(QStringLiteral("A imagem selecionada excede o tamanho máximo de %1 MB.")
                                   .arg(MaxImageBytes / (1024 * 1024)));
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The test is a real decode of the content. The reader sees a buffer without a file name, so
    // the extension has no say in it.
    QImageReader reader(&buffer);
    if (reader.read().isNull())
        throw EDialogException(QStringLiteral("O arquivo selecionado não é uma imagem válida."))
            .AddDetails(reader.errorString());
    // The file's own bytes are stored, not the decoded image, so nothing is compressed a second
    // time. This comes after every check, which is why a refused file leaves the field untouched.
    FDataSet->FieldByName(FFieldName).SetAsBytes(bytes);
}

void TBaseLoadImageFrame::ClearImageExecute()
{
    if (!CanChangeImage())
        return;
    FDataSet->FieldByName(FFieldName).Clear();
}

void TBaseLoadImageFrame::CopyImage()
{
    if (!FImage->pixmap().isNull())
        QApplication::clipboard()->setPixmap(FImage->pixmap());
}

void TBaseLoadImageFrame::SaveImage()
{
    if (!FDataSet)
        return;
    TField* field = FDataSet->FindField(FFieldName);
    if (!field || field->IsNull())
        return;
    const QString name = QFileDialog::getSaveFileName(this, QString(), QString(), PictureFilter());
    if (name.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure in
    // any of the three steps below leaves an existing file as it was. A short write counts as a
    // failure too.
    QSaveFile file(name);
    const QByteArray bytes = field->AsBytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EDialogException(QStringLiteral("Não foi possível salvar a imagem.")).AddDetails(file.errorString());
}
