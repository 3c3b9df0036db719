#pragma once

#include "Base.Frame.h"
#include "Business.DataImport.ScriptText.h"

#include <QByteArray>
#include <QStringList>

#include <array>

class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QsciLexerPascal;
class QsciScintilla;
class TDataSet;

// The three script editors of an import scheme ("PascalScript" highlighting), the debug log of test runs
// and the compile output. Each editor keeps the byte encoding its script came in, so saving gives the
// bytes back as they were; a new script is written as UTF-8 with its mark. Zooming sets the font size of
// every style of the three editors, between 8 and 48 points, by the preparation editor's size.
class TDataImportDesignScriptFrame : public TBaseFrame
{
    Q_OBJECT

public:
    TDataImportDesignScriptFrame(QWidget* AOwner, TDataSet* ATargetDataSet);
    QString ClassName() const override { return QStringLiteral("TDataImportDesignScriptFrame"); }

    // Loads each editor from its bytes (a byte-order mark names the encoding, else Windows-1252); shows
    // the preparation tab, or the execution tab when the preparation script is blank.
    void SetScripts(const QByteArray& APreparationScript, const QByteArray& AExecutionScript,
                    const QByteArray& ACompletionScript);
    void GetScripts(QByteArray& APreparationScript, QByteArray& AExecutionScript, QByteArray& ACompletionScript) const;
    QStringList ScriptLines(int AIndex) const;

    void ZoomIn();
    void ZoomOut();
    int FontSize() const;
    // Validates, asks for a workbook and imports it into the target dataset with the log shown, then puts
    // the target back as it was. Refused while the target has changes of its own that are not saved,
    // which putting it back would lose.
    void Debug();
    // The compile output in the output memo (red on failure); false without any text in the editors.
    bool Compile();
    // No editor holds any text (blanks and line breaks are text here).
    bool IsEmpty() const;

    QTabWidget* Tabs() const { return FTabs; }
    QsciScintilla* Editor(int AIndex) const { return FEditors[static_cast<std::size_t>(AIndex)]; }
    QPlainTextEdit* DebugLog() const { return FDebugLog; }
    QPlainTextEdit* Output() const { return FOutput; }

private:
    void ApplyFontSize(int APointSize);
    void ShowOutput(const QStringList& ALines, bool AOk);

    TDataSet* FTargetDataSet;
    QTabWidget* FTabs = nullptr;
    QSplitter* FSplitter = nullptr;
    std::array<QsciScintilla*, 3> FEditors{};
    std::array<QsciLexerPascal*, 3> FLexers{};
    std::array<TScriptTextEncoding, 3> FEncodings{TScriptTextEncoding::Utf8, TScriptTextEncoding::Utf8,
                                                  TScriptTextEncoding::Utf8};
    QPlainTextEdit* FDebugLog = nullptr;
    QPlainTextEdit* FOutput = nullptr;
    QStringList FDebugLines;
};
