#pragma once

#include "Base.DataModule.h"

#include <QByteArray>

#include <memory>

class QTranslator;

// The program's main data module, made before the start-up window: it loads the Brazilian-Portuguese
// texts of the toolkit's own dialogs and buttons (the compiled resource "locales_pt", locale 1046) and
// makes pt-BR the default locale, and at every palette change it styles the focused editor (a thick
// border in the skin's spreadsheet selection colour over a tint of its selection colour).
class TSystemMainModule : public TBaseDataModule
{
    Q_OBJECT

public:
    VW_CLASS_NAME("TSystemMainModule")

    explicit TSystemMainModule(QObject* AOwner = nullptr);
    ~TSystemMainModule() override;

    void PaletteChanged(TSkinPaletteEnum APalette) override;
    // Styles the focused editor in the colours of the current skin (once the skin exists; the palette
    // changes do it afterwards).
    void UpdateEditStyle();

    // Whether the localisation was loaded and installed.
    bool IsLocalized() const { return FLocalizer != nullptr; }
    // The application style sheet rule of focused editors for these colours: the border, and the tint of
    // AColor over the editors' background ABase.
    static QString FocusedEditorStyle(const QColor& ABorder, const QColor& AColor, const QColor& ABase);

protected:
    virtual void LoadLocalization();

private:
    QByteArray FLocaleData; // the translator reads from it as long as it is installed
    std::unique_ptr<QTranslator> FLocalizer;
    QByteArray FScriptEditorLocaleData;
    std::unique_ptr<QTranslator> FScriptEditorLocalizer;
    // The toolkit texts that the localisation lacks (contexts new in this toolkit version).
    std::unique_ptr<QTranslator> FLocalizerSupplement;
    QString FStyle;
};
