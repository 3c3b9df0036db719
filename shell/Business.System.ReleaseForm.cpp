/*
 * Shows the release notes in a scrollable rich-text label, loading them the first time the window
 * is shown. The list is fetched through TAsync, turned into one text in bracket markup and
 * converted to HTML for the label. The static rendering takes its colours as parameters, so the
 * markup depends only on its arguments and not on the current skin.
 */
#include "Business.System.ReleaseForm.h"

#include "Controller.Release.h"
#include "Zo.Async.h"
#include "Zo.Components.FormattedText.h"
#include "Zo.Skin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

TSystemReleaseForm::TSystemReleaseForm(QWidget* AOwner) : TBaseMdiChildForm(AOwner)
{
    setObjectName(QStringLiteral("SystemReleaseForm"));
    setWindowTitle(QString::fromUtf8("Notas da versão"));
    resize(826, 575);

    FScroll = new QScrollArea(MainLayoutControl());
    FScroll->setObjectName(QStringLiteral("ReleaseScroll"));
    // The content follows the viewport's width, so the word-wrapped label breaks its lines there
    // and long notes scroll vertically.
    FScroll->setWidgetResizable(true);
    FScroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ReleaseContent"));
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 8, 8, 8);
    layout->setSpacing(0);
    layout->addSpacing(20);
    FRelease = new QLabel(content);
    FRelease->setObjectName(QStringLiteral("ctRelease"));
    FRelease->setTextFormat(Qt::RichText);
    FRelease->setWordWrap(true);
    FRelease->setOpenExternalLinks(false);
    FRelease->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FRelease->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FRelease->setAttribute(Qt::WA_TranslucentBackground);
    layout->addWidget(FRelease, 1, Qt::AlignTop);
    FScroll->setWidget(content);
    MainLayoutControlGroupRoot()->addWidget(FScroll);
}

void TSystemReleaseForm::showEvent(QShowEvent* AEvent)
{
    TBaseMdiChildForm::showEvent(AEvent);
    // Spontaneous shows come from the window system, such as a restore after minimising, and must
    // not start a load. The flag is set before the load starts, so showing the window again
    // neither repeats a finished load nor starts a second one beside a running one.
    if (AEvent->spontaneous() || FLoaded)
        return;
    FLoaded = true;
    LoadReleases();
}

void TSystemReleaseForm::LoadReleases()
{
    QPointer<TSystemReleaseForm> self(this);
    // The callbacks share this holder: the execute step fills it, the success step reads it and
    // the terminate step frees the list. Rendering copies what it needs into strings, so nothing
    // refers to the list afterwards.
    auto releases = std::make_shared<std::unique_ptr<TReleaseList>>();
    TAsync::New()
        ->SetGuard(this)
        ->SetOnStart([self](bool&) {
            if (!self)
                return;
            self->SetReleaseText({});
            self->LockWaitForm();
        })
        ->SetOnExecute([releases] { *releases = TReleaseController::GetReleases(); })
        ->SetOnSuccess([self, releases] {
            if (self)
                self->RenderReleases(releases->get(), MaxReleases);
        })
        ->SetOnTerminate([self, releases](bool) {
            if (self)
                self->UnlockWaitForm();
            releases->reset();
        })
        ->Execute();
}

void TSystemReleaseForm::SetReleaseText(const QString& AText)
{
    FReleaseText = AText;
    // An empty text clears the label without going through the converter.
    FRelease->setText(AText.isEmpty() ? QString() : TFormattedText::ToHtml(AText));
}

void TSystemReleaseForm::RenderReleases(const TReleaseList* AReleases, int AMax)
{
    SetReleaseText(RenderReleases(AReleases, AMax, TSkinColors::ColorToHex(TSkinColors::GetContentTextColor()),
                                  TSkinColors::ColorToHex(TSkinColors::GetDisabledTextColor())));
}

// Takes the first AMax releases in the order of the list, without sorting. A null or empty list
// gives an empty text.
QString TSystemReleaseForm::RenderReleases(const TReleaseList* AReleases, int AMax, const QString& AContentColor,
                                           const QString& ADisabledColor)
{
    if (!AReleases)
        return {};
    QStringList lines;
    int count = 0;
    for (const auto& release : *AReleases) {
        if (count >= AMax)
            break;
        RenderRelease(*release, AContentColor, ADisabledColor, lines);
        ++count;
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

void TSystemReleaseForm::RenderRelease(const TReleaseDto& ARelease, const QString& AContentColor,
                                       const QString& ADisabledColor, QStringList& ALines)
{
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    // The quotes keep "de" literal, since a bare d would be read as the day: 5 March starts "05 de
    // março de".
    const QString date = locale.toString(ARelease.FDate.ToQDate(), QStringLiteral("dd 'de' MMMM 'de' yyyy"));
    // These two tags stay open around the whole release and are closed in reverse order by its
    // last line.
    ALines.append(QStringLiteral("[COLOR=#%1][FONT=Segoe UI]").arg(AContentColor));
    ALines.append(QStringLiteral("[SIZE=16]")
                  + QString::fromUtf8("Versão %1").arg(TFormattedText::Escape(ARelease.FVersion))
                  + QStringLiteral("[/SIZE]"));
    ALines.append(QStringLiteral("[SIZE=10][COLOR=#%1]%2[/COLOR][/SIZE]").arg(ADisabledColor, date));
    ALines.append(QString());
    // Both values are escaped so that brackets in them are not read as markup, and filled in by
    // one arg call, so a "%2" inside an id is not replaced.
    for (const auto& item : *ARelease.Items())
        ALines.append(QStringLiteral("      [SIZE=10][FONT=Segoe UI Semibold]%1[/FONT] - %2[/SIZE]")
                          .arg(TFormattedText::Escape(item->FId), TFormattedText::Escape(item->FDescription)));
    ALines.append(QString());
    ALines.append(QStringLiteral("[/FONT][/COLOR]"));
}
