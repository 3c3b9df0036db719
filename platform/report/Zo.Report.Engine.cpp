/*
 * Holds the report engine's template loading and saving, its dataset list and the process-wide
 * dialog hook and translation. Loading from a file passes through the stream version to the byte
 * version, which alone replaces the template and drops the pages prepared from the earlier one.
 */
#include "Zo.Report.Engine.h"

#include "Zo.DataSet.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLibraryInfo>
#include <QSaveFile>
#include <QTranslator>

using namespace Qt::StringLiterals;

TReportEngine::TReportEngine(QObject* AParent) : QObject(AParent)
{
    TemplateFileExtension = u"rep"_s;
    TemplateFileFilter = u"*.rep"_s;
}

// An open designer keeps a reference to this engine and edits its template, so it is closed before
// the members are destroyed.
TReportEngine::~TReportEngine() { CloseDesign(); }

void TReportEngine::Clear()
{
    FTemplate.Clear();
    FDocument.Clear();
}

void TReportEngine::LoadFromBytes(const QByteArray& AData)
{
    // Parsing comes first: if it throws, the prepared pages stay and no signal is emitted.
    TReportTemplateFormat::Load(AData, FTemplate, FLimits.Template);
    FDocument.Clear();
    if (FDesigner)
        emit TemplateLoaded();
}

void TReportEngine::LoadFromStream(QIODevice& AStream)
{
    const qint64 left = AStream.bytesAvailable();
    if (left > FLimits.Template.MaxBytes)
        throw EReportError(u"O modelo de relatório excede %1 MB."_s.arg(FLimits.Template.MaxBytes >> 20));
    // A sequential device may report fewer bytes than it later delivers. Reading one byte past the
    // limit keeps oversized input recognisable to Load, rather than cutting it to a length that
    // seems to fit.
    LoadFromBytes(AStream.read(FLimits.Template.MaxBytes + 1));
}

void TReportEngine::LoadFromFile(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EReportError(u"Não foi possível abrir o modelo de relatório \"%1\"."_s.arg(AFileName));
    LoadFromStream(file);
}

QByteArray TReportEngine::SaveToBytes() const { return TReportTemplateFormat::Save(FTemplate); }

void TReportEngine::SaveToFile(const QString& AFileName) const
{
    // The data replaces the existing file only at commit, so a failed open or write leaves the old
    // template intact.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(SaveToBytes()) < 0 || !file.commit())
        throw EReportError(u"Não foi possível salvar o modelo de relatório \"%1\"."_s.arg(AFileName));
}

void TReportEngine::AddDataSet(const QString& AAlias, TDataSet* ADataSet, const QString& AName)
{
    FDataSets.push_back({AAlias, ADataSet, AName});
}

std::function<int(QWidget&)>& TReportEngine::ModalRunner()
{
    static std::function<int(QWidget&)> runner;
    return runner;
}

bool TReportLocalization::Apply(const QString& ALanguage)
{
    static QTranslator* installed = nullptr;
    // Once the translator is installed, the language is no longer looked at and further calls
    // succeed at once. A failed attempt leaves this null, so a later call tries again.
    if (installed)
        return true;
    if (ALanguage.compare("Brazil"_L1, Qt::CaseInsensitive) != 0 || !QCoreApplication::instance())
        return false;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(u"qtbase_pt_BR"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}
