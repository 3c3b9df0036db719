#pragma once

#include "Base.ClassName.h"
#include "Zo.Skin.Listener.Intf.h"

#include <QObject>

// The base of data modules (non-visual holders of datasets and reports): a skin listener whose palette
// change makes the skin's inactive selection colour equal to its selection colour.
class TBaseDataModule : public QObject, public ISkinListener
{
    Q_OBJECT

public:
    explicit TBaseDataModule(QObject* AOwner = nullptr);
    ~TBaseDataModule() override;

    virtual QString ClassName() const { return QStringLiteral("TBaseDataModule"); }

    void SkinChanged(TSkinNameEnum ASkin) override;
    void PaletteChanged(TSkinPaletteEnum APalette) override;
};
