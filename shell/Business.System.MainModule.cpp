#include "Business.System.MainModule.h"

#include "Frontend.Consts.h"
#include "Zo.Exception.h"
#include "Zo.ResourceUtils.h"
#include "Zo.Skin.h"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

namespace {

// The marker around our rule inside the application's style sheet, so that it is replaced, not repeated.
const QString StyleBegin = QStringLiteral("/* focused editor */");
const QString StyleEnd = QStringLiteral("/* end focused editor */");

// The toolkit texts that its pt-BR catalogue lacks: the file dialog's kinds of entries, whose context is
// newer than the catalogue. Asked before the catalogue (installed after it); anything else falls through.
class TToolkitTextsSupplement : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* AContext, const char* ASource, const char* ADisambiguation, int AN) const override
    {
        (void)ADisambiguation;
        (void)AN;
        struct TText
        {
            const char* Context;
            const char* Source;
            const char* Text;
        };
        static const TText Texts[] = {
            {"QAbstractFileIconProvider", "Folder", "Pasta"},
            {"QAbstractFileIconProvider", "Drive", "Unidade"},
            {"QAbstractFileIconProvider", "Shortcut", "Atalho"},
            // The script editor's context menu, which its catalogue leaves untranslated.
            {"QsciScintilla", "&Undo", "&Desfazer"},
            {"QsciScintilla", "&Redo", "&Refazer"},
            {"QsciScintilla", "Cu&t", "Recor&tar"},
            {"QsciScintilla", "&Copy", "&Copiar"},
            {"QsciScintilla", "&Paste", "Co&lar"},
            {"QsciScintilla", "Delete", "Excluir"},
            {"QsciScintilla", "Select All", "Selecionar tudo"},
        };
        if (!AContext || !ASource)
            return {};
        for (const TText& text : Texts)
            if (qstrcmp(AContext, text.Context) == 0 && qstrcmp(ASource, text.Source) == 0)
                return QString::fromUtf8(text.Text);
        return {};
    }
};

} // namespace

TSystemMainModule::TSystemMainModule(QObject* AOwner) : TBaseDataModule(AOwner) { LoadLocalization(); }

namespace {

QString WithoutEditStyle(QString ASheet)
{
    const qsizetype begin = ASheet.indexOf(StyleBegin);
    const qsizetype end = ASheet.indexOf(StyleEnd);
    if (begin >= 0 && end > begin)
        ASheet.remove(begin, end + StyleEnd.size() - begin);
    return ASheet.trimmed();
}

} // namespace

TSystemMainModule::~TSystemMainModule()
{
    if (QCoreApplication::instance()) {
        if (FLocalizerSupplement)
            QCoreApplication::removeTranslator(FLocalizerSupplement.get());
        if (FScriptEditorLocalizer)
            QCoreApplication::removeTranslator(FScriptEditorLocalizer.get());
        if (FLocalizer)
            QCoreApplication::removeTranslator(FLocalizer.get());
    }
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()); application && !FStyle.isEmpty())
        application->setStyleSheet(WithoutEditStyle(application->styleSheet()));
}

void TSystemMainModule::LoadLocalization()
{
    FLocaleData = TResourceUtils::ReadResource(TFrontendConsts::LocaleResourceName());
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(reinterpret_cast<const uchar*>(FLocaleData.constData()), int(FLocaleData.size())))
        throw Exception(QStringLiteral("Invalid localization resource %1").arg(TFrontendConsts::LocaleResourceName()));
    // Locale 1046: Portuguese (Brazil).
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    Q_ASSERT(TFrontendConsts::LocalesCode() == 1046);
    QLocale::setDefault(locale);
    QCoreApplication::installTranslator(translator.get());
    FLocalizer = std::move(translator);
    // The script editor's component library has a catalogue of its own, compiled in as the toolkit's is.
    FScriptEditorLocaleData = TResourceUtils::ReadResource(TFrontendConsts::ScriptEditorLocaleResourceName());
    auto scriptEditor = std::make_unique<QTranslator>();
    if (!scriptEditor->load(reinterpret_cast<const uchar*>(FScriptEditorLocaleData.constData()),
                            int(FScriptEditorLocaleData.size())))
        throw Exception(
            QStringLiteral("Invalid localization resource %1").arg(TFrontendConsts::ScriptEditorLocaleResourceName()));
    QCoreApplication::installTranslator(scriptEditor.get());
    FScriptEditorLocalizer = std::move(scriptEditor);
    auto supplement = std::make_unique<TToolkitTextsSupplement>();
    QCoreApplication::installTranslator(supplement.get());
    FLocalizerSupplement = std::move(supplement);
}

QString TSystemMainModule::FocusedEditorStyle(const QColor& ABorder, const QColor& AColor, const QColor& ABase)
{
    // The tint laid over the editors' own background once, opaque: a cell editor on a selected grid row
    // would otherwise show the row's selection colour through it, under dark text.
    const auto mix = [](int ABack, int AFront) { return (ABack * (255 - 40) + AFront * 40 + 127) / 255; };
    const QString tint =
        QColor(mix(ABase.red(), AColor.red()), mix(ABase.green(), AColor.green()), mix(ABase.blue(), AColor.blue()))
            .name();
    return QStringLiteral("%1 QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus "
                          "{ border: 2px solid %2; background-color: %3; } %4")
        .arg(StyleBegin, ABorder.name(), tint, StyleEnd);
}

void TSystemMainModule::PaletteChanged(TSkinPaletteEnum APalette)
{
    TBaseDataModule::PaletteChanged(APalette);
    UpdateEditStyle();
}

void TSystemMainModule::UpdateEditStyle()
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application || !TSkinContainerSingleton::Instantiated())
        return;
    const QString style = FocusedEditorStyle(TSkinColors::GetSpreadSheetSelectionColor(),
                                             TSkinColors::GetSelectionColor(), TSkinColors::GetContentColor());
    if (style == FStyle)
        return;
    const QString sheet = WithoutEditStyle(application->styleSheet());
    FStyle = style;
    application->setStyleSheet(sheet.isEmpty() ? style : sheet + QLatin1Char(' ') + style);
}
