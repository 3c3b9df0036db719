#pragma once

// Small pieces every layer uses with a dataset: a field definition with its label, and the scope that turns
// a dataset's controls off.
#include "Zo.DataSet.h"

#include <QAnyStringView>
#include <QPointer>

#include <exception>
#include <vector>

// A field definition with its display label.
TFieldDef LabelledFieldDef(QAnyStringView AName, TFieldType AType, int ASize = 0, QAnyStringView ALabel = {},
                           TFieldKind AKind = fkData);
// The same definition, of a field no grid shows.
TFieldDef HiddenFieldDef(TFieldDef ADef);
// Declares a field with its display label.
void AddLabelledField(TDataSet* ADataSet, QAnyStringView AName, TFieldType AType, int ASize = 0,
                      QAnyStringView ALabel = {}, TFieldKind AKind = fkData);

// Turns a dataset's controls off for a scope: while it lasts the dataset sends no signal, and when it ends
// the controls are on again (also when the scope ends by an exception) and the views refresh once.
//
// Turning the controls on again refreshes the views and recomputes the calculated fields, and that code can
// raise. The destructor never lets an exception out: an error raised while it turns the controls on goes
// to the error handler (SetErrorHandler; without one it is written to the log), after every dataset of the
// scope has its controls on again. The controls are on, the dataset usable, and the error reaches whoever
// shows errors, also when the scope is already being left by another exception (that one travels on).
//
// WithNested also turns off the controls of the nested datasets, at every depth, that the dataset has when
// the scope starts; exactly those are turned on again at its end.
class TDataSetControlsOff
{
public:
    enum TScope { DataSetOnly, WithNested };
    using TErrorHandler = void (*)(const std::exception_ptr& AError);

    explicit TDataSetControlsOff(TDataSet* ADataSet, TScope AScope = DataSetOnly);
    // Several datasets at once, turned on again in the order given.
    explicit TDataSetControlsOff(const std::vector<TDataSet*>& ADataSets);
    ~TDataSetControlsOff();
    TDataSetControlsOff(const TDataSetControlsOff&) = delete;
    TDataSetControlsOff& operator=(const TDataSetControlsOff&) = delete;

    // Where the errors of turning the controls on go, process-wide (the window layer installs the
    // program's error dialog); null writes them to the log. Safe from any thread.
    static void SetErrorHandler(TErrorHandler AHandler);
    // Hands an error to the handler; never raises.
    static void RouteError(const std::exception_ptr& AError) noexcept;

private:
    // Nested datasets first, the dataset itself last, in the order they are turned on again.
    std::vector<QPointer<TDataSet>> FDataSets;
};
