/*
 * Builds the in-memory datasets behind a printable report and keeps a registry of the module
 * classes that make them. The constructor only declares the three base datasets and their fields;
 * Construct then gathers the named dataset children and fills them from a captured environment and
 * the data to print. TBaseReportModuleClass::Create joins the two steps: it calls the stored
 * factory and runs Construct on the result. The registry maps class names to such class
 * references, so a caller holding just a name can make a module.
 */
#include "Base.ReportModule.h"

#include "Business.Enterprise.Dto.h"
#include "Business.GlobalData.h"
#include "Business.UserProfile.Dto.h"
#include "Zo.AppUtils.h"
#include "Zo.DataSet.h"
#include "Zo.DataSet.Utils.h"
#include "Zo.Exception.h"

namespace {

void AddFields(TDataSet* ADataSet, std::initializer_list<std::pair<const char*, int>> ATexts)
{
    for (const auto& [name, size] : ATexts)
        ADataSet->AddFieldDef(QString::fromLatin1(name), ftString, size);
}

// Empties the dataset and leaves one new row in insert state.
void StartSingleRow(TDataSet* ADataSet)
{
    ADataSet->EmptyDataSet();
    ADataSet->Append();
}

} // namespace

// ---- environment

TReportEnvironment TReportEnvironment::Capture()
{
    TReportEnvironment environment;
    // The shared pointers keep both snapshots alive as long as a copy of the environment exists;
    // either may be null, which the loaders allow for.
    environment.UserProfile = UserProfileGlobalData().Snapshot();
    environment.Enterprise = EnterpriseGlobalData().Snapshot();
    environment.Version = TAppUtils::VersionNo();
    environment.AppName = TAppUtils::AppName();
    environment.ComputerName = TAppUtils::ComputerName();
    environment.CompanyName = TAppUtils::CompanyName();
    environment.ProductName = TAppUtils::ProductName();
    environment.Homepage = TAppUtils::HomePage();
    return environment;
}

// ---- module

TBaseReportModule::TBaseReportModule(QObject* AOwner) : TBaseDataModule(AOwner)
{
    FCurrentUser = NewDataSet(QStringLiteral("cdsCurrentUser"));
    FCurrentUser->AddFieldDef(QStringLiteral("UserId"), ftInteger);
    AddFields(FCurrentUser,
              {{"Username", 255}, {"Email", 20}, {"FirstName", 255}, {"LastName", 255}, {"NickName", 255}});
    // The field definitions must be in place before CreateDataSet, which builds the dataset from
    // them; the same order holds for the other two.
    FCurrentUser->CreateDataSet();

    FEnterprise = NewDataSet(QStringLiteral("cdsEnterprise"));
    AddFields(FEnterprise, {{"Name", 100}, {"CNPJ", 18}});
    FEnterprise->AddFieldDef(QStringLiteral("Logo"), ftBlob);
    FEnterprise->CreateDataSet();

    FSystem = NewDataSet(QStringLiteral("cdsSystem"));
    AddFields(FSystem, {{"Version", 50},
                        {"AppName", 50},
                        {"ComputerName", 100},
                        {"CompanyName", 100},
                        {"ProductName", 100},
                        {"Homepage", 100}});
    FSystem->CreateDataSet();
}

TBaseReportModule::~TBaseReportModule() = default;

TDataSet* TBaseReportModule::NewDataSet(const QString& AName)
{
    // The module is the parent, so it deletes the dataset, and findChildren in Construct can reach
    // it.
    auto* dataSet = new TDataSet(this);
    dataSet->setObjectName(AName);
    dataSet->SetLogChanges(false);
    return dataSet;
}

void TBaseReportModule::Construct(const TReportData& AData, const TReportEnvironment& AEnvironment)
{
    if (FConstructed)
        throw Exception(QStringLiteral("Report module %1 is already constructed").arg(ClassName()));
    // Set before the loads, so a module whose load failed cannot be constructed again; make a new
    // one.
    FConstructed = true;
    FEnvironment = AEnvironment;
    FDataSets.clear();
    // findChildren searches the whole tree, so nested datasets are found too. Unnamed ones are
    // left out, and for a repeated name the one found last stays in the map.
    for (TDataSet* dataSet : findChildren<TDataSet*>())
        if (!dataSet->objectName().isEmpty())
            FDataSets.insert(dataSet->objectName(), dataSet);

    // Must follow the collection above, since the guard covers what is in FDataSets at this point.
    const TDataSetControlsOff controlsOff(std::vector<TDataSet*>(FDataSets.cbegin(), FDataSets.cend()));
    LoadSystemData();
    LoadEnterpriseData();
    LoadCurrentUserData();
    LoadDataObject(AData);
}

void TBaseReportModule::LoadSystemData()
{
    StartSingleRow(FSystem);
    FSystem->FieldByName(QStringLiteral("Version")).SetAsString(FEnvironment.Version);
    FSystem->FieldByName(QStringLiteral("AppName")).SetAsString(FEnvironment.AppName);
    FSystem->FieldByName(QStringLiteral("ComputerName")).SetAsString(FEnvironment.ComputerName);
    FSystem->FieldByName(QStringLiteral("CompanyName")).SetAsString(FEnvironment.CompanyName);
    FSystem->FieldByName(QStringLiteral("ProductName")).SetAsString(FEnvironment.ProductName);
    FSystem->FieldByName(QStringLiteral("Homepage")).SetAsString(FEnvironment.Homepage);
    FSystem->Post();
}

void TBaseReportModule::LoadEnterpriseData()
{
    StartSingleRow(FEnterprise);
    if (const TEnterpriseDto* enterprise = FEnvironment.Enterprise.get()) {
        FEnterprise->FieldByName(QStringLiteral("Name")).SetAsString(enterprise->FName);
        FEnterprise->FieldByName(QStringLiteral("CNPJ")).SetAsString(enterprise->FCNPJ);
        if (!enterprise->FLogo.isEmpty())
            FEnterprise->FieldByName(QStringLiteral("Logo")).SetAsBytes(enterprise->FLogo);
    }
    // Posted outside the null check, so templates find one row even without an enterprise.
    FEnterprise->Post();
}

void TBaseReportModule::LoadCurrentUserData()
{
    StartSingleRow(FCurrentUser);
    if (const TUserProfileDto* profile = FEnvironment.UserProfile.get()) {
        FCurrentUser->FieldByName(QStringLiteral("UserId")).SetAsInteger(profile->FUserId);
        FCurrentUser->FieldByName(QStringLiteral("Username")).SetAsString(profile->FUsername);
        FCurrentUser->FieldByName(QStringLiteral("Email")).SetAsString(profile->FEmail);
        FCurrentUser->FieldByName(QStringLiteral("FirstName")).SetAsString(profile->FFirstName);
        FCurrentUser->FieldByName(QStringLiteral("LastName")).SetAsString(profile->FLastName);
        FCurrentUser->FieldByName(QStringLiteral("NickName")).SetAsString(profile->FNickName);
    }
    FCurrentUser->Post();
}

void TBaseReportModule::RaiseWrongData(const char* AExpected)
{
    throw Exception(
        QStringLiteral("The data to print is not what the report module reads (%1)").arg(QLatin1String(AExpected)));
}

// ---- class reference

TBaseReportModuleClass::TBaseReportModuleClass(const QString& AClassName, TFactory AFactory)
    : FClassName(AClassName), FFactory(std::move(AFactory))
{}

std::unique_ptr<TBaseReportModule> TBaseReportModuleClass::Create(const TReportData& AData,
                                                                  const TReportEnvironment& AEnvironment) const
{
    // A default-constructed reference has no factory, and calling it would throw
    // std::bad_function_call instead of this message.
    if (!FFactory)
        throw Exception(QStringLiteral("No report module class given"));
    std::unique_ptr<TBaseReportModule> module = FFactory();
    // Run on the finished object, because a virtual call from the base constructor would not reach
    // the derived LoadDataObject. If it raises, the unique_ptr frees the module.
    module->Construct(AData, AEnvironment);
    return module;
}

// ---- registry

namespace {
QList<TBaseReportModuleClass>& Classes()
{
    // A function-local static is built on first use, so registering works even during static
    // initialisation of other files.
    static QList<TBaseReportModuleClass> classes;
    return classes;
}
} // namespace

void TReportModuleRegistry::Register(const TBaseReportModuleClass& AClass)
{
    QList<TBaseReportModuleClass>& classes = Classes();
    for (TBaseReportModuleClass& existing : classes)
        if (existing.ClassName().compare(AClass.ClassName(), Qt::CaseInsensitive) == 0) {
            // Replacing in place keeps names unique without regard to case, so a search's first
            // match is the only one.
            existing = AClass;
            return;
        }
    classes.append(AClass);
}

bool TReportModuleRegistry::IsRegistered(const QString& AClassName)
{
    // Outer blanks in the name asked for are ignored, as in Find.
    for (const TBaseReportModuleClass& existing : Classes())
        if (existing.ClassName().compare(AClassName.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TBaseReportModuleClass TReportModuleRegistry::Find(const QString& AClassName)
{
    for (const TBaseReportModuleClass& existing : Classes())
        if (existing.ClassName().compare(AClassName.trimmed(), Qt::CaseInsensitive) == 0)
            return existing;
    throw Exception(QStringLiteral("Report module class not registered: %1").arg(AClassName.left(100)));
}
