#pragma once

#include "Base.Frame.h"

#include <QPointer>

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class TDataSet;
class TFieldLink;

// A picture of a record (a blob field) with "Carregar" and "Limpar" under it, enabled only while the
// dataset is being edited. A loaded file must be a picture (it must decode) of at most MaxImageBytes;
// otherwise the user gets a clear error and the field keeps its value. The picture's context menu offers
// copy and save.
class TBaseLoadImageFrame : public TBaseFrame
{
    Q_OBJECT

public:
    VW_CLASS_NAME("TBaseLoadImageFrame")

    static constexpr qint64 MaxImageBytes = 5 * 1024 * 1024;
    // The open-picture dialog's filter.
    static QString PictureFilter();
    // How the picture file is chosen (tests answer without a dialog); an empty chooser restores the file
    // dialog. The chooser answers the file name, empty when the user cancelled.
    using TFileChooser = std::function<QString(QWidget* AParent, const QString& AFilter)>;
    static void SetFileChooser(TFileChooser AChooser);

    TBaseLoadImageFrame(QWidget* AOwner, TDataSet* ADataSet, const QString& AImageFieldName);

    bool CanChangeImage() const;

    QLabel* ctImage() const { return FImage; }
    QAction* acLoadImage() const { return FLoadImage; }
    QAction* acClearImage() const { return FClearImage; }
    QPushButton* btLoadImage() const { return FLoadButton; }
    QPushButton* btClearImage() const { return FClearButton; }

    // Loads a file into the field (what "Carregar" does after the file was chosen).
    void LoadImageFile(const QString& AFileName);

private:
    void DataSetStateChanged();
    void LoadImageExecute();
    void ClearImageExecute();
    void CopyImage();
    void SaveImage();

    QPointer<TDataSet> FDataSet;
    QString FFieldName;
    QLabel* FImage = nullptr;
    TFieldLink* FLink = nullptr;
    QAction* FLoadImage = nullptr;
    QAction* FClearImage = nullptr;
    QPushButton* FLoadButton = nullptr;
    QPushButton* FClearButton = nullptr;
};
