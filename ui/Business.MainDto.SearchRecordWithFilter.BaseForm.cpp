/*
 * Puts a filter group with a search button above the content of a record search window and steers
 * the keyboard through it. The constructor builds the group and an action that runs SearchRecords;
 * the button and the Enter key both go through that action, so its enabled state governs both.
 * When the program shows the window, the tab order is chained from the last filter to the list,
 * and the focus goes into the first filter unless it is already in the group.
 */
#include "Business.MainDto.SearchRecordWithFilter.BaseForm.h"

#include "Base.DataSetGrid.h"
#include "Zo.Components.Functions.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TMainDtoSearchRecordWithFilterBaseForm::TMainDtoSearchRecordWithFilterBaseForm(QWidget* AOwner)
    : TMainDtoSearchRecordBaseForm(AOwner)
{
    FFilter = new QGroupBox(QStringLiteral("Filtros de pesquisa"), LayoutGroupContent());
    FFilter->setObjectName(QStringLiteral("LayoutGroupFilter"));
    auto* layout = new QVBoxLayout(FFilter);
    FFilterContent = new QWidget(FFilter);
    FFilterContent->setObjectName(QStringLiteral("LayoutGroupFilterContent"));
    layout->addWidget(FFilterContent);
    auto* footer = new QWidget(FFilter);
    footer->setObjectName(QStringLiteral("LayoutGroupFilterFooter"));
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->addStretch();
    FSearch = ActionList()->AddAction(
        QStringLiteral("Pesquisar"), [this] { SearchRecords(); }, QStringLiteral("acSearch"));
    auto* button = new QPushButton(footer);
    button->setObjectName(QStringLiteral("btSearch"));
    TComponentFunctions::BindButtonToAction(button, FSearch);
    footerLayout->addWidget(button);
    layout->addWidget(footer);
    // Index 0 places the group above what the layout already holds.
    if (auto* content = qobject_cast<QVBoxLayout*>(LayoutGroupContent()->layout()))
        content->insertWidget(0, FFilter);
}

void TMainDtoSearchRecordWithFilterBaseForm::keyPressEvent(QKeyEvent* AEvent)
{
    // Enter in a filter editor searches with what it holds; it opens no record.
    const bool enter = AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
    QWidget* focused = focusWidget();
    // Enter on the keypad arrives with KeypadModifier set, so that bit is masked out before the
    // test for no modifiers. A focused button is left to the base class.
    if (enter && (AEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && focused
        && FFilter->isAncestorOf(focused) && !qobject_cast<QPushButton*>(focused))
    {
        // Accepted even while the search is disabled, so the key does not fall through to the base
        // class.
        AEvent->accept();
        if (FSearch->isEnabled())
            FSearch->trigger();
        return;
    }
    TMainDtoSearchRecordBaseForm::keyPressEvent(AEvent);
}

void TMainDtoSearchRecordWithFilterBaseForm::showEvent(QShowEvent* AEvent)
{
    TMainDtoSearchRecordBaseForm::showEvent(AEvent);
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window; focus and tab order then stay as they are.
    if (AEvent->spontaneous())
        return;
    // Tab goes from the last filter to the list (its find panel, then its rows) and on to the buttons under
    // it, as the window shows them from top to bottom (the filters are made after the list and its buttons).
    QWidget* lastFilter = nullptr;
    // The focus chain is a ring, so the walk ends when it is back at its start, and the last match
    // wins.
    for (QWidget* widget = FFilterContent->nextInFocusChain(); widget != FFilterContent;
         widget = widget->nextInFocusChain())
        if (FFilterContent->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
            lastFilter = widget;
    if (lastFilter && Grid()) {
        QWidget* previous = lastFilter;
        for (QWidget* widget : {static_cast<QWidget*>(Grid()->FindPanel()), static_cast<QWidget*>(Grid()->View())})
            if (widget) {
                QWidget::setTabOrder(previous, widget);
                previous = widget;
            }
    }
    QWidget* focused = focusWidget();
    if (focused && FFilter->isAncestorOf(focused))
        return;
    if (QWidget* editor = FirstEditorIn(FFilterContent))
        editor->setFocus(Qt::TabFocusReason);
}
