#include "Base.LayoutForm.h"

#include <utility>

#include <QTabWidget>
#include <QVBoxLayout>

TBaseLayoutForm::TBaseLayoutForm(QWidget* AOwner) : TBaseForm(AOwner)
{
    FMainLayoutControl = new QWidget(this);
    FMainLayoutControl->setObjectName(QStringLiteral("MainLayoutControl"));
    FRootGroup = new QVBoxLayout(FMainLayoutControl);
    FRootGroup->setObjectName(QStringLiteral("MainLayoutControlGroup_Root"));
    FRootGroup->setContentsMargins(10, 10, 10, 10);
    FRootGroup->setSpacing(6);
    RootLayout()->addWidget(FMainLayoutControl, 1);
}

void TBaseLayoutForm::ConstructSteps()
{
    TBaseForm::ConstructSteps();
    SelectFirstTabs();
}

void TBaseLayoutForm::SelectFirstTabs()
{
    for (QTabWidget* tabs : findChildren<QTabWidget*>()) {
        if (tabs->count() > 0)
            tabs->setCurrentIndex(0);
    }
}

void TBaseLayoutForm::LockForm()
{
    TBaseForm::LockForm();
    // Disabling the area takes the focus from its control, and nothing gives it back: the keys typed once the
    // window answers again would reach the window itself (Enter there means Ok).
    QWidget* focused = focusWidget();
    if (FMainLayoutControl->isEnabled() && focused && FMainLayoutControl->isAncestorOf(focused))
        FFocusBeforeLock = focused;
    FMainLayoutControl->setEnabled(false);
}

void TBaseLayoutForm::UnlockForm()
{
    TBaseForm::UnlockForm();
    FMainLayoutControl->setEnabled(true);
    const QPointer<QWidget> before = std::exchange(FFocusBeforeLock, nullptr);
    // A control that was hidden meanwhile (a row of the window given up) cannot take the keys.
    if (const QWidget* focused = focusWidget(); focused && focused->isEnabled() && focused->isVisible())
        return;
    if (before && before->isVisible() && before->isEnabled())
        before->setFocus(Qt::OtherFocusReason);
    else if (QWidget* first = isVisible() ? FocusAfterUnlock() : nullptr)
        first->setFocus(Qt::TabFocusReason);
}

QWidget* TBaseLayoutForm::FirstEditorIn(QWidget* ARoot) const { return FirstTabStopIn(ARoot, true); }

QWidget* TBaseLayoutForm::FirstControlIn(QWidget* ARoot) const { return FirstTabStopIn(ARoot, false); }

QWidget* TBaseLayoutForm::FirstTabStopIn(QWidget* ARoot, bool AEditorsOnly) const
{
    QWidget* widget = ARoot;
    while ((widget = widget->nextInFocusChain()) != ARoot) {
        if (!ARoot->isAncestorOf(widget) || !widget->isVisibleTo(this) || !widget->isEnabled()
            || !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy()
            || (AEditorsOnly && widget->property("readOnly").toBool()))
            continue;
        return widget;
    }
    return nullptr;
}
