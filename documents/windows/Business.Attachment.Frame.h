#pragma once

#include "Base.Frame.h"
#include "Zo.DataSet.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <functional>

class QLabel;
class QListView;
class QPushButton;

// The rows of the attachments list: one per dataset row, read without moving the dataset's cursor.
class TAttachmentListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum TRole {
        SlugRole = Qt::UserRole + 1,
        NameLineRole,
        InfoLineRole,
        DescriptionRole,
        ExtensionRole,
        FileNameRole
    };

    explicit TAttachmentListModel(TDataSet* ADataSet, QObject* AParent = nullptr);
    void Reset();
    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;

private:
    TDataSet* FDataSet;
    int FCount = 0;
};

// Paints an 80-pixel row (bold name with its size, "Anexado em ...", the description, the type picture)
// with a download and a delete button at its right; a click on a button reports that row's slug.
class TAttachmentItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 80;

    explicit TAttachmentItemDelegate(QObject* AParent = nullptr);
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    bool editorEvent(QEvent* AEvent, QAbstractItemModel* AModel, const QStyleOptionViewItem& AOption,
                     const QModelIndex& AIndex) override;

    static QRect DownloadButtonRect(const QRect& ARow);
    static QRect DeleteButtonRect(const QRect& ARow);

    std::function<void(const QModelIndex&)> OnDownload;
    std::function<void(const QModelIndex&)> OnDelete;
};

// The attachments of one record: lists them (again after every upload and delete), uploads a file (the
// size limit is checked before any request, and again while the file is read, at most limit + 1 bytes),
// downloads one to a file and deletes one. The row buttons act on their own row's attachment and do
// nothing while the frame is locked. The file and description dialogs go through the hooks below (tests
// replace them).
class TAttachmentFrame : public TBaseFrame
{
    Q_OBJECT

public:
    TAttachmentFrame(QWidget* AOwner, const QString& AParentSlug);
    VW_CLASS_NAME("TAttachmentFrame")

    const QString& ParentSlug() const { return FParentSlug; }
    TDataSet* cdsAttachment() const { return FAttachments; }
    QListView* AttachmentList() const { return FList; }
    TAttachmentListModel* ListModel() const { return FModel; }
    QLabel* EmptyLabel() const { return FEmpty; }
    QAction* acAddAttachment() const { return FAdd; }

    void ListAttachments();
    // The upload of a chosen file (after the open dialog).
    void UploadFile(const QString& AFileName);
    // The row buttons (by row of the list).
    void DownloadAttachment(int ARow);
    void DeleteAttachment(int ARow);

    // Raises "O arquivo informado não existe!" or the size message before anything is sent.
    static void CheckUploadFile(const QString& AFileName);
    // A name safe to propose in the save dialog: no folder, no "..", no separators or control characters.
    static QString SafeFileName(const QString& AFileName);

    // Dialog hooks: the open dialog (empty: cancelled), the description (false: cancelled) and the save
    // dialog with the proposed name and extension (empty: cancelled).
    std::function<QString()> OnSelectFile;
    std::function<bool(const QString& AFileName, QString& ADescription)> OnAskDescription;
    std::function<QString(const QString& AProposedName, const QString& AExtension)> OnSelectSaveFile;

    void SkinChanged(TSkinNameEnum ASkin) override;

protected:
    void AfterConstruction() override;

private:
    void AddAttachment();
    QString RowSlug(int ARow) const;

    QString FParentSlug;
    TDataSet* FAttachments = nullptr;
    TAttachmentListModel* FModel = nullptr;
    TAttachmentItemDelegate* FDelegate = nullptr;
    QListView* FList = nullptr;
    QLabel* FEmpty = nullptr;
    QAction* FAdd = nullptr;
    QPushButton* FAddButton = nullptr;
};
