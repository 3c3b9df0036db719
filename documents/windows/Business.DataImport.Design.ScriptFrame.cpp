/*
 * Edits the three Pascal scripts of a scheme and hands their current text to the import engine, to
 * compile it or to try it on a workbook. Editors, lexers and encodings share one index: 0
 * preparation, 1 execution, 2 completion. SetScripts decodes bytes into the editors and notes each
 * encoding, and GetScripts goes the other way with the noted encodings. Compile and Debug each
 * build a new engine, so edits made since the last run are taken in. Debug lets the run change the
 * target dataset and leaves the undoing to destructors.
 */
#include "Business.DataImport.Design.ScriptFrame.h"

#include "Business.DataImport.Engine.h"
#include "Zo.DataSet.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Dialogs.Exceptions.h"
#include "Zo.Helpers.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int MinFontSize = 8;
constexpr int MaxFontSize = 48;
constexpr int StyleCount = 16; // the Pascal lexer's styles

QFont EditorFont(int APointSize)
{
    QFont font;
    // Families are listed in order of preference; the style hint steers Qt's choice when neither
    // is installed.
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(APointSize);
    return font;
}

void StyleLexer(QsciLexerPascal& ALexer)
{
    const QFont base = EditorFont(MinFontSize);
    ALexer.setDefaultFont(base);
    // Style -1 stands for all styles, so this call must come before the fonts of single styles,
    // which it would otherwise overwrite.
    ALexer.setFont(base, -1);
    QFont comment = base;
    comment.setBold(true);
    comment.setItalic(true);
    for (const int style :
         {QsciLexerPascal::Comment, QsciLexerPascal::CommentParenthesis, QsciLexerPascal::CommentLine}) {
        ALexer.setFont(comment, style);
        ALexer.setColor(QColor(0, 128, 0), style);
    }
    QFont keyword = base;
    keyword.setBold(true);
    ALexer.setFont(keyword, QsciLexerPascal::Keyword);
    for (const int style :
         {QsciLexerPascal::SingleQuotedString, QsciLexerPascal::UnclosedString, QsciLexerPascal::Character})
        ALexer.setColor(QColor(0, 0, 128), style);
}

} // namespace

TDataImportDesignScriptFrame::TDataImportDesignScriptFrame(QWidget* AOwner, TDataSet* ATargetDataSet)
    : TBaseFrame(AOwner), FTargetDataSet(ATargetDataSet)
{
    FSplitter = new QSplitter(Qt::Vertical, this);
    FSplitter->setObjectName(QStringLiteral("spOutput"));
    RootLayout()->addWidget(FSplitter);

    FTabs = new QTabWidget(FSplitter);
    FTabs->setObjectName(QStringLiteral("pcScripts"));
    const QStringList captions{QStringLiteral("Script de preparação"), QStringLiteral("Script de execução"),
                               QStringLiteral("Script de finalização")};
    const QStringList names{QStringLiteral("edPreparationScript"), QStringLiteral("edExecutionScript"),
                            QStringLiteral("edCompletionScript")};
    // One loop fills the arrays and adds the tabs, so a tab's index is also its script's index.
    // SetScripts relies on this when it picks a tab; the debug log follows as tab 3.
    for (std::size_t i = 0; i < FEditors.size(); ++i) {
        auto* editor = new QsciScintilla(FTabs);
        editor->setObjectName(names[static_cast<int>(i)]);
        editor->setUtf8(true);
        // Matches the line feeds with which SetScripts joins the lines, so typed and loaded lines
        // end alike.
        editor->setEolMode(QsciScintilla::EolUnix);
        editor->setMarginType(0, QsciScintilla::NumberMargin);
        editor->setMarginWidth(0, QStringLiteral("00000"));
        editor->setAutoIndent(true);
        editor->setTabWidth(2);
        editor->setIndentationsUseTabs(false);
        // The editor is the lexer's Qt parent and deletes it; setLexer does not take ownership.
        auto* lexer = new QsciLexerPascal(editor);
        StyleLexer(*lexer);
        editor->setLexer(lexer);
        FEditors[i] = editor;
        FLexers[i] = lexer;
        FTabs->addTab(editor, captions[static_cast<int>(i)]);
    }
    FDebugLog = new QPlainTextEdit(FTabs);
    FDebugLog->setObjectName(QStringLiteral("mmDebugLog"));
    FDebugLog->setReadOnly(true);
    FDebugLog->setFont(EditorFont(9));
    FTabs->addTab(FDebugLog, QStringLiteral("Debug log"));

    FOutput = new QPlainTextEdit(FSplitter);
    FOutput->setObjectName(QStringLiteral("mmOutput"));
    FOutput->setReadOnly(true);
    QFont bold = FOutput->font();
    bold.setBold(true);
    FOutput->setFont(bold);
    FSplitter->setStretchFactor(0, 4);
    // The starting sizes have the same 4 to 1 ratio as the stretch factors, so the proportion
    // holds when the window grows.
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({400, 100});
}

void TDataImportDesignScriptFrame::SetScripts(const QByteArray& APreparationScript, const QByteArray& AExecutionScript,
                                              const QByteArray& ACompletionScript)
{
    const std::array<const QByteArray*, 3> scripts{&APreparationScript, &AExecutionScript, &ACompletionScript};
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        const QStringList lines = TDataImportScriptText::Decode(*scripts[i], &FEncodings[i]);
        FEditors[i]->setText(lines.join(QLatin1Char('\n')));
    }
    FTabs->setCurrentIndex(FEditors[0]->text().trimmed().isEmpty() ? 1 : 0);
}

void TDataImportDesignScriptFrame::GetScripts(QByteArray& APreparationScript, QByteArray& AExecutionScript,
                                              QByteArray& ACompletionScript) const
{
    const std::array<QByteArray*, 3> scripts{&APreparationScript, &AExecutionScript, &ACompletionScript};
    // Goes through ScriptLines, as Compile and Debug do, so the saved lines are the ones that were
    // checked.
    for (std::size_t i = 0; i < scripts.size(); ++i)
        *scripts[i] = TDataImportScriptText::Encode(ScriptLines(static_cast<int>(i)), FEncodings[i]);
}

QStringList TDataImportDesignScriptFrame::ScriptLines(int AIndex) const
{
    return TDataImportScriptText::Lines(Editor(AIndex)->text());
}

// No field holds the size: one style of one lexer can answer for all, because ApplyFontSize
// changes them together.
int TDataImportDesignScriptFrame::FontSize() const { return FLexers[0]->font(QsciLexerPascal::Default).pointSize(); }

void TDataImportDesignScriptFrame::ApplyFontSize(int APointSize)
{
    for (QsciLexerPascal* lexer : FLexers) {
        for (int style = 0; style < StyleCount; ++style) {
            // Each style's own font is taken and only its size replaced, which keeps the bold and
            // italic set by StyleLexer.
            QFont font = lexer->font(style);
            font.setPointSize(APointSize);
            lexer->setFont(font, style);
        }
        // QsciLexerPascal declares defaultFont with a style argument, which hides the base's
        // version without one; the cast reaches that version.
        QFont font = static_cast<const QsciLexer*>(lexer)->defaultFont();
        font.setPointSize(APointSize);
        lexer->setDefaultFont(font);
    }
}

// At 47 points a step gives 48; at 48 nothing happens.
void TDataImportDesignScriptFrame::ZoomIn()
{
    const int size = FontSize();
    if (size < MaxFontSize)
        ApplyFontSize(size + 1);
}

// StyleLexer starts the lexers at the minimum of 8 points, so this does nothing until ZoomIn has
// been used.
void TDataImportDesignScriptFrame::ZoomOut()
{
    const int size = FontSize();
    if (size > MinFontSize)
        ApplyFontSize(size - 1);
}

bool TDataImportDesignScriptFrame::IsEmpty() const
{
    for (const QsciScintilla* editor : FEditors)
        if (!editor->text().isEmpty())
            return false;
    return true;
}

void TDataImportDesignScriptFrame::ShowOutput(const QStringList& ALines, bool AOk)
{
    FOutput->setPlainText(ALines.join(QLatin1Char('\n')));
    QPalette palette = FOutput->palette();
    // The color is set in both cases, so a success removes the red of an earlier failure. The
    // normal color comes from the application's palette because the memo's own may already be red.
    palette.setColor(QPalette::Text,
                     AOk ? QApplication::palette(FOutput).color(QPalette::WindowText) : QColor(Qt::red));
    FOutput->setPalette(palette);
}

bool TDataImportDesignScriptFrame::Compile()
{
    // Empty editors return before the output is touched, so the former output stays. A single
    // space passes this test, but the engine skips blank scripts and reports success. With a
    // script that is not blank and no target dataset, the engine raises an exception.
    if (IsEmpty())
        return false;
    QStringList output;
    const bool ok = TDataImportEngine::New()
                        ->SetTargetDataSet(FTargetDataSet)
                        .SetScripts(ScriptLines(0), ScriptLines(1), ScriptLines(2))
                        .Compile(output);
    ShowOutput(output, ok);
    return ok;
}

void TDataImportDesignScriptFrame::Debug()
{
    // Compile has already shown its errors in the output memo, so a failure needs no further
    // message here.
    if (IsEmpty() || !Compile())
        return;
    if (FTargetDataSet && (FTargetDataSet->IsEditing() || FTargetDataSet->ChangeCount() > 0))
        throw EDialogException(QStringLiteral(
            "Existem alterações não salvas na janela; salve-as ou cancele-as antes de testar a importação."));
    QString fileName;
    // The old log is cleared after this point, so cancelling the file choice leaves it readable.
    if (!SelectSpreadsheetFile(fileName))
        return;
    // The engine appends to this list and the callback below appends to the memo, so both have to
    // start empty.
    FDebugLines.clear();
    FDebugLog->clear();
    FTabs->setCurrentWidget(FDebugLog);

    std::vector<TDataSet*> dataSets;
    if (FTargetDataSet) {
        dataSets = NestedDataSetList(*FTargetDataSet);
        // The target goes last: TRestore cancels pending rows in this order and takes the last
        // entry as the target whose updates it cancels.
        dataSets.push_back(FTargetDataSet);
    }
    // Declared before the restore object and so destroyed after it: the controls come back once
    // the data has been put back.
    const TDataSetControlsOff controlsOff(dataSets);
    // The work sits in a destructor so that it also runs when the import throws.
    struct TRestore
    {
        std::vector<TDataSet*>& DataSets;
        ~TRestore()
        {
            // The pending rows of the run (deepest first), then every change it logged, nested included.
            for (TDataSet* d : DataSets)
                if (d->Active() && d->IsEditing())
                    d->Cancel();
            if (!DataSets.empty() && DataSets.back()->Active())
                DataSets.back()->CancelUpdates();
        }
    } restore{dataSets};

    TDataImportEngine::New()
        ->SetTargetDataSet(FTargetDataSet)
        .SetScripts(ScriptLines(0), ScriptLines(1), ScriptLines(2))
        .SetOnLogChanged([this](const QStringList& AAdded, bool ARestarted) {
            // A restart comes when a script calls ClearLog, or at the end if the engine hands over
            // the whole log again; without clearing, those lines would be added to the old ones.
            if (ARestarted)
                FDebugLog->clear();
            for (const QString& line : AAdded)
                FDebugLog->appendPlainText(line);
        })
        .Run(fileName, &FDebugLines);
}
