#pragma once

#include "Base.DataForm.Services.h"
#include "Base.DataModule.h"
#include "Zo.ObjectList.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class TDataSet;
class TEnterpriseDto;
class TUserProfileDto;

// What the three base datasets of a report module show: the logged-in user's profile and the company
// from the global-data cache, and the program's own information. Capture() takes it on the UI thread
// (the cache belongs to it); a module reads only this copy, never the cache.
struct TReportEnvironment
{
    std::shared_ptr<const TUserProfileDto> UserProfile; // none: an empty row
    std::shared_ptr<const TEnterpriseDto> Enterprise;   // none: an empty row
    QString Version;
    QString AppName;
    QString ComputerName;
    QString CompanyName;
    QString ProductName;
    QString Homepage;

    static TReportEnvironment Capture();
};

// The data module behind a printable report: in-memory datasets that the report templates read by name.
// Every report module derives from it, declares its own datasets in its constructor (children of the
// module, nested ones included, each named as the templates use it) and fills them in LoadDataObject.
// The base adds cdsCurrentUser, cdsEnterprise and cdsSystem, one row each.
//
// Construction is two-phase: the C++ constructors declare the datasets, then Construct() (run by
// TBaseReportModuleClass::Create or Create<T>) collects every dataset child into DataSets() under its
// name, disables their controls, runs LoadSystemData, LoadEnterpriseData, LoadCurrentUserData and
// LoadDataObject in that order and enables the controls again, also after a failure. A module lives on
// the UI thread; the data object only has to live until Construct returns.
//
// Text fields have fixed widths: a longer text is cut to the width when stored (cdsCurrentUser's Email is
// 20 characters wide, the other texts of the user 255).
class TBaseReportModule : public TBaseDataModule
{
    Q_OBJECT

public:
    explicit TBaseReportModule(QObject* AOwner = nullptr);
    ~TBaseReportModule() override;
    VW_CLASS_NAME("TBaseReportModule")

    // A module of class T built over the data (UI thread).
    template <class T>
    static std::unique_ptr<T> Create(const TReportData& AData,
                                     const TReportEnvironment& AEnvironment = TReportEnvironment::Capture())
    {
        auto module = std::make_unique<T>();
        module->Construct(AData, AEnvironment);
        return module;
    }
    // The loads of the construction (once; a second call raises).
    void Construct(const TReportData& AData, const TReportEnvironment& AEnvironment);

    // Every dataset of the module, its descendants' and nested ones included, by component name.
    const QMap<QString, TDataSet*>& DataSets() const { return FDataSets; }

    TDataSet* cdsCurrentUser() const { return FCurrentUser; }
    TDataSet* cdsEnterprise() const { return FEnterprise; }
    TDataSet* cdsSystem() const { return FSystem; }

protected:
    virtual void LoadSystemData();
    virtual void LoadEnterpriseData();
    virtual void LoadCurrentUserData();
    // Fills the module's own datasets from the data to print.
    virtual void LoadDataObject(const TReportData& ADataObject) = 0;

    const TReportEnvironment& Environment() const { return FEnvironment; }

    // A dataset of the module named AName (its controls follow the module's construction).
    TDataSet* NewDataSet(const QString& AName);

    // The data to print as a record of class T, or as a list of T; raise when the data is something else.
    template <class T>
    static const T& DataRecord(const TReportData& AData)
    {
        const T* record = dynamic_cast<const T*>(AData.Record.get());
        if (!record)
            RaiseWrongData(T::staticMetaObject.className());
        return *record;
    }
    template <class T>
    static const TObjectList<T>& DataList(const TReportData& AData)
    {
        const auto* list = dynamic_cast<const TObjectList<T>*>(AData.List.get());
        if (!list)
            RaiseWrongData(T::staticMetaObject.className());
        return *list;
    }

private:
    [[noreturn]] static void RaiseWrongData(const char* AExpected);

    QMap<QString, TDataSet*> FDataSets;
    TReportEnvironment FEnvironment;
    TDataSet* FCurrentUser = nullptr;
    TDataSet* FEnterprise = nullptr;
    TDataSet* FSystem = nullptr;
    bool FConstructed = false;
};

// A class reference of report modules: the class name (the identifier of its templates on the server)
// and how to make one. Printing windows hand it to TReportDialog::Show (TBaseReportModuleClass::Of<T>()).
class TBaseReportModuleClass
{
public:
    using TFactory = std::function<std::unique_ptr<TBaseReportModule>()>;

    TBaseReportModuleClass() = default;
    TBaseReportModuleClass(const QString& AClassName, TFactory AFactory);

    template <class T>
    static TBaseReportModuleClass Of()
    {
        return TBaseReportModuleClass(T::StaticClassName(),
                                      [] { return std::unique_ptr<TBaseReportModule>(std::make_unique<T>()); });
    }

    const QString& ClassName() const { return FClassName; }
    bool IsValid() const { return static_cast<bool>(FFactory); }
    // A new module of the class, constructed over the data (UI thread).
    std::unique_ptr<TBaseReportModule> Create(const TReportData& AData, const TReportEnvironment& AEnvironment) const;

private:
    QString FClassName;
    TFactory FFactory;
};

// The report-module classes by class name, for the record windows' print menu, which names its module
// by class (TDataFormServices). Each folder registers its modules in its Register... function.
class TReportModuleRegistry
{
public:
    TReportModuleRegistry() = delete;

    template <class T>
    static void Register()
    {
        Register(TBaseReportModuleClass::Of<T>());
    }
    // A later registration of the same name (compared without regard to case) replaces the earlier one.
    static void Register(const TBaseReportModuleClass& AClass);
    // Raises when no class of that name is registered.
    static TBaseReportModuleClass Find(const QString& AClassName);
    static bool IsRegistered(const QString& AClassName);
};
