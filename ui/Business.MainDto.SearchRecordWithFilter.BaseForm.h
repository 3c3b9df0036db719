#pragma once

#include "Business.MainDto.SearchRecord.BaseForm.h"

class QGroupBox;

// The search window with the group "Filtros de pesquisa": a descendant puts its filter editors into
// LayoutGroupFilterContent; "Pesquisar", or Enter in a filter editor, searches again. The window opens with
// the focus in its first filter.
class TMainDtoSearchRecordWithFilterBaseForm : public TMainDtoSearchRecordBaseForm
{
    Q_OBJECT

public:
    explicit TMainDtoSearchRecordWithFilterBaseForm(QWidget* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TMainDtoSearchRecordWithFilterBaseForm"); }

    QGroupBox* LayoutGroupFilter() const { return FFilter; }
    QWidget* LayoutGroupFilterContent() const { return FFilterContent; }
    QAction* acSearch() const { return FSearch; }

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    QGroupBox* FFilter = nullptr;
    QWidget* FFilterContent = nullptr;
    QAction* FSearch = nullptr;
};
