/*
 * Lists the attachments of one parent record and lets the user add, download and delete them. The
 * rows sit in an in-memory TDataSet, the list model exposes them by role, and the delegate paints
 * each row with two drawn buttons whose clicks return to the frame as callbacks. Server work goes
 * through TAsync: the start step locks the frame, the execute step calls TAttachmentController
 * with captured values instead of the frame's fields, and the later steps apply the result and
 * unlock. A successful upload or delete starts ListAttachments, which then takes over the
 * unlocking.
 */
#include "Business.Attachment.Frame.h"

#include "Business.Attachment.Consts.h"
#include "Business.Attachment.DescriptionForm.h"
#include "Business.Attachment.FileTypes.h"
#include "Controller.Attachment.h"
#include "Zo.Async.h"
#include "Zo.Components.Functions.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Dialogs.h"
#include "Zo.Functions.h"
#include "Zo.Helpers.h"
#include "Zo.Skin.Colors.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QVBoxLayout>

namespace {
QString OverLimitMessage()
{
    // Shared by the check made before an upload and the one made on the bytes really read, so both
    // refusals read the same.
    return QStringLiteral("O arquivo informado excede o tamanho limite de %1 MB!")
        .arg(TAttachmentConsts::FileSizeAsString(TAttachmentConsts::FileSizeLimitInMB()));
}

// "name.ext", or the bare name for a file without an extension; without the characters that would
// reorder it on screen.
QString FullFileName(const QString& AName, const QString& AExtension)
{
    // The two-argument arg() substitutes in one pass, so a name that itself holds a marker is
    // kept: "100%2" with "pdf" gives "100%2.pdf".
    return RemoveBidiControls(AExtension.isEmpty() ? AName : QStringLiteral("%1.%2").arg(AName, AExtension));
}

QPixmap FileTypePixmap(const QString& AExtension)
{
    // Keyed by resource name, so extensions that share a picture share one decoded pixmap. Data
    // that fails to load is cached too, as a null pixmap, which paint skips. QPixmap and the
    // unguarded static tie this function to the GUI thread.
    static QHash<QString, QPixmap> cache;
    const QString resource = TAttachmentFileTypes::GetFileTypeResourceName(AExtension);
    auto found = cache.find(resource);
    if (found == cache.end()) {
        QPixmap pixmap;
        pixmap.loadFromData(TAttachmentFileTypes::GetFileTypeImage(AExtension), "PNG");
        found = cache.insert(resource, pixmap);
    }
    return *found;
}
} // namespace

// ---- list model

TAttachmentListModel::TAttachmentListModel(TDataSet* ADataSet, QObject* AParent)
    : QAbstractListModel(AParent), FDataSet(ADataSet)
{}

void TAttachmentListModel::Reset()
{
    beginResetModel();
    // The count is a snapshot: the view learns of new or removed rows only through this reset, so
    // call it after each refill of the dataset.
    FCount = FDataSet->Active() ? FDataSet->RecordCount() : 0;
    endResetModel();
}

// A flat list: a valid parent is a row, and rows have no children.
int TAttachmentListModel::rowCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : FCount; }

QVariant TAttachmentListModel::data(const QModelIndex& AIndex, int ARole) const
{
    // Both limits are needed because the dataset is emptied and refilled before Reset updates
    // FCount. If 5 rows were shown and the dataset now holds 2, rows 2 to 4 answer with an empty
    // value until then.
    if (!AIndex.isValid() || AIndex.row() >= FCount || AIndex.row() >= FDataSet->RecordCount())
        return {};
    const TRowView row = FDataSet->RowAt(AIndex.row());
    switch (ARole) {
    case SlugRole:
        return row.AsString(QStringLiteral("Slug"));
    case FileNameRole:
        return FullFileName(row.AsString(QStringLiteral("FileNameWithoutExt")),
                            row.AsString(QStringLiteral("FileExtWithoutDot")));
    case Qt::DisplayRole:
    case NameLineRole:
        // The name comes from FileNameRole, so both roles put it together in the same way.
        return QStringLiteral("%1 (%2)").arg(
            data(AIndex, FileNameRole).toString(),
            TAttachmentConsts::FileSizeText(row.AsInteger(QStringLiteral("FileSizeInBytes"))));
    case InfoLineRole: {
        // Shown as received: a wall-clock value, no zone conversion.
        const QDateTime createdAt = row.AsDateTime(QStringLiteral("CreatedAt")).ToQDateTime();
        return QStringLiteral("Anexado em %1")
            .arg(QLocale(QLocale::Portuguese, QLocale::Brazil)
                     .toString(createdAt, QString::fromUtf8("dddd, d 'de' MMMM 'de' yyyy, 'às' HH:mm:ss")));
    }
    case DescriptionRole:
        return row.AsString(QStringLiteral("FileDescription"));
    case ExtensionRole:
        return row.AsString(QStringLiteral("FileExtWithoutDot"));
    default:
        return {};
    }
}

// ---- delegate

TAttachmentItemDelegate::TAttachmentItemDelegate(QObject* AParent) : QStyledItemDelegate(AParent) {}

QRect TAttachmentItemDelegate::DeleteButtonRect(const QRect& ARow)
{
    // Used for painting and for hit testing, so the drawn button and the clickable area stay the
    // same. QRect::right() is the last pixel inside: a row 600 wide starting at 0 has right() 599,
    // so the button covers x = 563 to 590, centred vertically.
    return QRect(ARow.right() - 8 - 28, ARow.top() + (ARow.height() - 28) / 2, 28, 28);
}

QRect TAttachmentItemDelegate::DownloadButtonRect(const QRect& ARow)
{
    // 36 is the button's width of 28 plus a gap of 8: in the same 600-wide row this button covers
    // x = 527 to 554.
    return DeleteButtonRect(ARow).translated(-36, 0);
}

QSize TAttachmentItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width of its own: the list gives each row its viewport's width, the room the vertical scroll bar
    // leaves included, so the row's buttons are never under the bar and the list never scrolls sideways.
    return QSize(0, RowHeight);
}

void TAttachmentItemDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                    const QModelIndex& AIndex) const
{
    // The view paints its rows with one painter, so the font and pen set here must be restored
    // before the next row.
    APainter->save();
    const QRect row = AOption.rect;
    const bool selected = AOption.state & QStyle::State_Selected;
    if (selected)
        APainter->fillRect(row, AOption.palette.highlight());
    const QPixmap picture = FileTypePixmap(AIndex.data(TAttachmentListModel::ExtensionRole).toString());
    const QRect pictureRect(row.left() + 12, row.top() + (row.height() - 48) / 2, 48, 48);
    if (!picture.isNull()) {
        const QPixmap scaled = picture.scaled(pictureRect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The scaled picture keeps its proportions and is centred in the 48-pixel box; one of 48
        // by 24 is moved down by 12.
        APainter->drawPixmap(pictureRect.left() + (48 - scaled.width()) / 2,
                             pictureRect.top() + (48 - scaled.height()) / 2, scaled);
    }
    // The text fills the space between picture and buttons, with 12 pixels free on both sides. In
    // a 600-wide row starting at 0 the picture ends at 59 and the download button starts at 527,
    // so the text covers x = 71 to 514.
    const QRect text(pictureRect.right() + 12, row.top() + 8, DownloadButtonRect(row).left() - pictureRect.right() - 24,
                     row.height() - 16);
    QFont bold = AOption.font;
    bold.setBold(true);
    const QColor textColor = selected ? AOption.palette.highlightedText().color() : AOption.palette.text().color();
    // On a selected row all three lines take the highlighted text colour, since a fixed grey might
    // not stand out against the highlight.
    const QColor grey = selected ? textColor : QColor(110, 110, 110);
    // Three lines of equal height; the integer division can leave up to two pixels unused at the
    // bottom.
    const int line = text.height() / 3;
    APainter->setFont(bold);
    APainter->setPen(textColor);
    const QFontMetrics boldMetrics(bold);
    APainter->drawText(QRect(text.left(), text.top(), text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                       boldMetrics.elidedText(AIndex.data(TAttachmentListModel::NameLineRole).toString(),
                                              Qt::ElideRight, text.width()));
    APainter->setFont(AOption.font);
    APainter->setPen(grey);
    const QFontMetrics metrics(AOption.font);
    APainter->drawText(
        QRect(text.left(), text.top() + line, text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(AIndex.data(TAttachmentListModel::InfoLineRole).toString(), Qt::ElideRight, text.width()));
    APainter->drawText(QRect(text.left(), text.top() + 2 * line, text.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(AIndex.data(TAttachmentListModel::DescriptionRole).toString(), Qt::ElideRight,
                                          text.width()));
    // The option may come without a widget, in which case the application's style draws the
    // buttons.
    QStyle* style = AOption.widget ? AOption.widget->style() : QApplication::style();
    const auto button = [&](const QRect& ARect, QStyle::StandardPixmap AIcon) {
        QStyleOptionButton option;
        option.rect = ARect;
        // These are drawings, not widgets: the state is fixed, so they show no hover or pressed
        // look, and their clicks are handled in editorEvent.
        option.state = QStyle::State_Enabled | QStyle::State_Raised;
        option.icon = style->standardIcon(AIcon);
        option.iconSize = QSize(16, 16);
        style->drawControl(QStyle::CE_PushButton, &option, APainter, AOption.widget);
    };
    button(DownloadButtonRect(row), QStyle::SP_ArrowDown);
    button(DeleteButtonRect(row), QStyle::SP_TrashIcon);
    APainter->setPen(QColor(220, 220, 220));
    APainter->drawLine(row.bottomLeft(), row.bottomRight());
    APainter->restore();
}

bool TAttachmentItemDelegate::editorEvent(QEvent* AEvent, QAbstractItemModel* AModel,
                                          const QStyleOptionViewItem& AOption, const QModelIndex& AIndex)
{
    // The buttons act on the release of the left button. The mouse position and the row's
    // rectangle are both in viewport coordinates, so they compare directly. A hit returns true
    // even with no callback set, which keeps the base class from handling that release.
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        if (mouse->button() == Qt::LeftButton) {
            const QPoint position = mouse->position().toPoint();
            if (DownloadButtonRect(AOption.rect).contains(position)) {
                if (OnDownload)
                    OnDownload(AIndex);
                return true;
            }
            if (DeleteButtonRect(AOption.rect).contains(position)) {
                if (OnDelete)
                    OnDelete(AIndex);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(AEvent, AModel, AOption, AIndex);
}

// ---- frame

TAttachmentFrame::TAttachmentFrame(QWidget* AOwner, const QString& AParentSlug)
    : TBaseFrame(AOwner), FParentSlug(AParentSlug)
{
    resize(600, 400);
    FAttachments = new TDataSet(this);
    FAttachments->setObjectName(QStringLiteral("cdsAttachment"));
    FAttachments->AddFieldDef(QStringLiteral("Id"), ftInteger);
    FAttachments->AddFieldDef(QStringLiteral("Slug"), ftString, 33);
    FAttachments->AddFieldDef(QStringLiteral("ParentSlug"), ftString, 33);
    FAttachments->AddFieldDef(QStringLiteral("CreatedAt"), ftDateTime);
    FAttachments->AddFieldDef(QStringLiteral("FileNameWithoutExt"), ftString, 50);
    FAttachments->AddFieldDef(QStringLiteral("FileExtWithoutDot"), ftString, 10);
    FAttachments->AddFieldDef(QStringLiteral("FileDescription"), ftString, 255);
    FAttachments->AddFieldDef(QStringLiteral("FileSizeInBytes"), ftInteger);
    FAttachments->AddFieldDef(QStringLiteral("FileMd5"), ftString, 35);
    FAttachments->AddFieldDef(QStringLiteral("FileName"), ftString, 100, fkCalculated);
    // Builds the calculated field with the same function as the model's FileNameRole, so the
    // dataset and the list give one name.
    FAttachments->OnCalcFields = [](TDataSet& ADataSet) {
        ADataSet.FieldByName(QStringLiteral("FileName"))
            .SetAsString(FullFileName(ADataSet.FieldByName(QStringLiteral("FileNameWithoutExt")).AsString(),
                                      ADataSet.FieldByName(QStringLiteral("FileExtWithoutDot")).AsString()));
    };
    FAttachments->CreateDataSet();
    FAttachments->SetLogChanges(false);
    FAttachments->SetIndexFieldNames(QStringLiteral("Id"));

    FModel = new TAttachmentListModel(FAttachments, this);
    FDelegate = new TAttachmentItemDelegate(this);
    FList = new QListView(this);
    FList->setObjectName(QStringLiteral("lbAttachments"));
    FList->setModel(FModel);
    FList->setItemDelegate(FDelegate);
    // Valid because sizeHint gives the same size for every row; it spares the view from measuring
    // each one. A delegate with varying heights would need this turned off.
    FList->setUniformItemSizes(true);
    FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list and the empty label share one place in the layout. Both start hidden until the
    // first listing decides which one to show.
    FList->setVisible(false);
    FEmpty = new QLabel(QStringLiteral("Nenhum anexo encontrado para o registro selecionado"), this);
    FEmpty->setObjectName(QStringLiteral("lbEmpty"));
    FEmpty->setAlignment(Qt::AlignCenter);
    FEmpty->setVisible(false);
    FAdd = ActionList()->AddAction(
        QStringLiteral("Adicionar anexo..."), [this] { AddAttachment(); }, QStringLiteral("acAddAttachment"));
    FAddButton = new QPushButton(this);
    FAddButton->setObjectName(QStringLiteral("btAddAttachment"));
    FAddButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    TComponentFunctions::BindButtonToAction(FAddButton, FAdd);
    RootLayout()->addWidget(FList, 1);
    RootLayout()->addWidget(FEmpty, 1);
    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(8, 8, 8, 8);
    footer->addWidget(FAddButton);
    footer->addStretch();
    RootLayout()->addLayout(footer);

    // The row buttons go through the frame's actions: nothing runs while the frame is locked.
    FDelegate->OnDownload = [this](const QModelIndex& AIndex) {
        // Only the row number is captured, since a QModelIndex should not be kept across a model
        // reset. RowSlug checks its range again when the action runs.
        const int row = AIndex.row();
        ActionList()->Run([this, row] { DownloadAttachment(row); });
    };
    FDelegate->OnDelete = [this](const QModelIndex& AIndex) {
        const int row = AIndex.row();
        ActionList()->Run([this, row] { DeleteAttachment(row); });
    };

    // The dialogs sit behind callbacks that can be replaced. Each is tested before use, and one
    // that is not set counts as a cancel.
    OnSelectFile = [this] { return QFileDialog::getOpenFileName(this); };
    OnAskDescription = [](const QString& AFileName, QString& ADescription) {
        return TAttachmentDescriptionForm::GetAttachmentDesc(AFileName, ADescription);
    };
    OnSelectSaveFile = [this](const QString& AProposedName, const QString& AExtension) {
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Added when the user types a name without an extension: "report" becomes "report.pdf" for
        // a pdf.
        dialog.setDefaultSuffix(AExtension);
        dialog.setNameFilter(QStringLiteral("Arquivo \".%1\" (*.%1)").arg(AExtension));
        dialog.selectFile(AProposedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
}

void TAttachmentFrame::AfterConstruction()
{
    TBaseFrame::AfterConstruction();
    // The constructor has by now created the dataset, model, list and label that the listing's
    // steps write to.
    ListAttachments();
}

void TAttachmentFrame::SkinChanged(TSkinNameEnum ASkin)
{
    TBaseFrame::SkinChanged(ASkin);
    // Without a list there is no palette to change, so only the base class's part is done.
    if (!FList)
        return;
    // Starts from the list's current palette and changes three roles. The delegate reads Text and
    // Highlight from it through its option, so the painted rows follow the skin as well.
    QPalette palette = FList->palette();
    palette.setColor(QPalette::Base, TSkinColors::GetLayoutControlColor());
    palette.setColor(QPalette::Text, TSkinColors::GetContentTextColor());
    palette.setColor(QPalette::Highlight, TSkinColors::GetSelectionColor());
    FList->setPalette(palette);
}

QString TAttachmentFrame::RowSlug(int ARow) const
{
    // An empty slug stands for a row that no longer exists as well as for a blank field; download
    // and delete both stop on it.
    if (ARow < 0 || ARow >= FAttachments->RecordCount())
        return {};
    return FAttachments->RowAt(ARow).AsString(QStringLiteral("Slug")).trimmed();
}

void TAttachmentFrame::ListAttachments()
{
    // The steps share the result through this holder: execute fills it, success copies it into the
    // dataset, terminate frees it. The dataset is not touched until the fetch has succeeded.
    auto list = std::make_shared<std::unique_ptr<TObjectList<TAttachmentDto>>>();
    const QString parentSlug = FParentSlug;
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { LockWaitFrame(QStringLiteral("Carregando anexos do registro selecionado...")); })
        ->SetOnExecute([list, parentSlug] { *list = TAttachmentController::GetInfoList(parentSlug); })
        ->SetOnSuccess([this, list] {
            // A null list counts as an empty one.
            const bool any = *list && !(*list)->IsEmpty();
            FEmpty->setText(QStringLiteral("Nenhum anexo encontrado para o registro selecionado"));
            FList->setVisible(any);
            FEmpty->setVisible(!any);
            const TDataSetControlsOff controlsOff(FAttachments);
            // Emptied first, so that a repeated listing does not add the same rows twice.
            FAttachments->EmptyDataSet();
            if (*list)
                AppendFromList(*FAttachments, **list);
            FAttachments->First();
        })
        ->SetOnTerminate([this, list](bool ASuccess) {
            list->reset();
            if (!ASuccess) {
                // The list's place says so; the error itself was shown.
                FEmpty->setText(QString::fromUtf8("Não foi possível carregar os anexos do registro selecionado."));
                FList->setVisible(false);
                FEmpty->setVisible(true);
            }
            // Runs after success and failure alike, once the dataset has its final content. A
            // failed fetch leaves the earlier rows in the dataset, but the list showing them is
            // hidden. The unlock comes last, so the user gets the frame back with the model up to
            // date.
            FModel->Reset();
            UnlockWaitFrame();
        })
        ->Execute();
}

void TAttachmentFrame::CheckUploadFile(const QString& AFileName)
{
    const QFileInfo info(AFileName);
    // isFile also refuses a folder, which exists() alone would accept.
    if (!info.exists() || !info.isFile())
        throw EDialogException(QString::fromUtf8("O arquivo informado não existe!"));
    // A file of exactly the limit passes; one byte more is refused.
    if (info.size() > TAttachmentConsts::FileSizeLimitInBytes())
        throw EDialogException(OverLimitMessage());
}

void TAttachmentFrame::AddAttachment()
{
    const QString fileName = OnSelectFile ? OnSelectFile() : QString();
    if (fileName.isEmpty())
        return;
    UploadFile(fileName);
}

void TAttachmentFrame::UploadFile(const QString& AFileName)
{
    // Checked before the description is asked for, so the user does not describe a file that is
    // then refused. A throw here also comes before the frame is locked.
    CheckUploadFile(AFileName);
    // Carries values between the steps: start writes Description and execute reads it; success
    // sets Listing and terminate reads it.
    struct TState
    {
        QString Description;
        bool Listing = false;
    };
    auto state = std::make_shared<TState>();
    const QString parentSlug = FParentSlug;
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this, state, AFileName](bool& AContinue) {
            // The question comes before the lock; a cancel clears AContinue and leaves this step
            // without locking.
            if (!OnAskDescription || !OnAskDescription(AFileName, state->Description)) {
                AContinue = false;
                return;
            }
            LockWaitFrame(QStringLiteral("Realizando upload do anexo..."));
        })
        ->SetOnExecute([state, parentSlug, AFileName] {
            QFile file(AFileName);
            if (!file.open(QIODevice::ReadOnly))
                throw EDialogException(QString::fromUtf8("O arquivo informado não existe!"));
            // The file may have grown since it was checked: never read more than the limit + 1 bytes.
            const qint64 limit = TAttachmentConsts::FileSizeLimitInBytes();
            TAttachmentUploadDto upload;
            // The extra byte reveals a file that is too large. With a limit of 10, a file of 12
            // bytes yields 11 and is refused, while one of 10 yields 10 and passes.
            upload.FFileContent = file.read(limit + 1);
            if (upload.FFileContent.size() > limit)
                throw EDialogException(OverLimitMessage());
            upload.FParentSlug = parentSlug;
            // Only the name is sent, not the local folder.
            upload.FFileNameWithExt = QFileInfo(AFileName).fileName();
            upload.FFileDescription = state->Description.trimmed();
            TAttachmentController::Upload(upload);
        })
        ->SetOnSuccess([this, state] {
            // The listing keeps the frame locked and unlocks it when it ends.
            ListAttachments();
            // Set after the call, so if ListAttachments throws the flag stays false and the
            // terminate step still unlocks.
            state->Listing = true;
        })
        ->SetOnTerminate([this, state](bool) {
            // Once a listing has started, unlocking here would open the frame while that listing
            // is still loading.
            if (!state->Listing)
                UnlockWaitFrame();
        })
        ->Execute();
}

QString TAttachmentFrame::SafeFileName(const QString& AFileName)
{
    QString name = AFileName;
    // Both kinds of slash count on every platform, as the name may come from another system.
    // lastIndexOf gives -1 when there is none, so the maximum is the last separator of either
    // kind: "a/b\c.txt" is cut to "c.txt".
    const qsizetype separator = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (separator >= 0)
        name = name.mid(separator + 1);
    name = RemoveBidiControls(name);
    QString result;
    // Drops control characters and the colon, which has a special meaning in Windows paths:
    // "C:x.txt" becomes "Cx.txt".
    for (const QChar character : std::as_const(name))
        if (character.unicode() >= 32 && character.unicode() != 127 && character != QLatin1Char(':'))
            result.append(character);
    // One pass only halves a run of dots, hence the loop: "a....b" becomes "a..b", then "a.b".
    while (result.contains(QLatin1String("..")))
        result.replace(QLatin1String(".."), QLatin1String("."));
    // Trimmed before the leading dots are removed, so that dots behind spaces are found too: " .x"
    // becomes ".x", then "x".
    result = result.trimmed();
    while (result.startsWith(QLatin1Char('.')))
        result.remove(0, 1);
    // A name may lose everything: ".." becomes ".", then nothing, and falls back to "anexo". The
    // result is therefore never empty.
    return result.isEmpty() ? QStringLiteral("anexo") : result;
}

void TAttachmentFrame::DownloadAttachment(int ARow)
{
    const QString slug = RowSlug(ARow);
    if (slug.isEmpty())
        return;
    const TRowView row = FAttachments->RowAt(ARow);
    const QString rawExtension = row.AsString(QStringLiteral("FileExtWithoutDot")).trimmed();
    // Tested for empty first, because SafeFileName would turn a missing extension into "anexo".
    const QString extension = rawExtension.isEmpty() ? QString() : SafeFileName(rawExtension);
    // The full name is cleaned after it is put together, so dots that meet at the join are reduced
    // as well: "a." with "pdf" gives "a..pdf", then "a.pdf".
    const QString proposed =
        SafeFileName(FullFileName(row.AsString(QStringLiteral("FileNameWithoutExt")), rawExtension));
    const QString target = OnSelectSaveFile ? OnSelectSaveFile(proposed, extension) : QString();
    if (target.isEmpty())
        return;
    auto bytes = std::make_shared<QByteArray>();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { LockWaitFrame(QStringLiteral("Fazendo download do anexo...")); })
        ->SetOnExecute([bytes, slug] { *bytes = TAttachmentController::Download(slug); })
        ->SetOnSuccess([bytes, target] {
            // QSaveFile writes to a temporary file and replaces the target only at commit, so a
            // failure leaves an existing file as it was. The conditions run in order: a short
            // write throws before commit is reached.
            QSaveFile file(target);
            if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
                throw EFCreateError(QStringLiteral("Cannot write the file \"%1\"").arg(target));
        })
        ->SetOnTerminate([this, bytes](bool) {
            // Frees the downloaded content here instead of waiting for the last callback that
            // shares it to be destroyed.
            bytes->clear();
            UnlockWaitFrame();
        })
        ->Execute();
}

void TAttachmentFrame::DeleteAttachment(int ARow)
{
    // The slug is read before the question is shown, so the deletion applies to the attachment
    // that was clicked even if row positions change meanwhile.
    const QString slug = RowSlug(ARow);
    if (slug.isEmpty())
        return;
    // Asked before TAsync starts, so a negative answer returns with nothing locked and no request
    // sent.
    const bool negative =
        TDialogs::NewQuestion()
            ->SetContent(QStringLiteral("Deseja realmente apagar o anexo selecionado?"))
            .AddFooterNote(TDialogsKindEnum::Warning, QString::fromUtf8("Essa operação é irreversível."))
            .ShowModal()
            .IsNegativeResult();
    if (negative)
        return;
    // Plays the part of Listing in UploadFile: it becomes true once ListAttachments has been
    // started, and that listing then unlocks the frame. After a failed deletion it is still false,
    // so the terminate step unlocks and the rows stay as they were.
    auto listing = std::make_shared<bool>(false);
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([this](bool&) { LockWaitFrame(QStringLiteral("Apagando anexo...")); })
        ->SetOnExecute([slug] { TAttachmentController::Delete(slug); })
        ->SetOnSuccess([this, listing] {
            ListAttachments();
            *listing = true;
        })
        ->SetOnTerminate([this, listing](bool) {
            if (!*listing)
                UnlockWaitFrame();
        })
        ->Execute();
}
