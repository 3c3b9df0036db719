#pragma once

#include "Base.MdiChildForm.h"
#include "Business.Release.Dto.h"

class QLabel;
class QScrollArea;

// The release notes ("Notas da versão"): a tabbed child window that lists the latest versions of the
// program with their changes, as GET "/releases" gives them. The first show loads them in a background
// task under the wait overlay; a failure goes to the central handler and leaves the text empty.
//
// The notes are formatted text (TFormattedText); every text of the server is escaped into it, so a
// release can never bring markup, links or pictures of its own.
class TSystemReleaseForm : public TBaseMdiChildForm
{
    Q_OBJECT

public:
    VW_CLASS_NAME("TSystemReleaseForm")

    explicit TSystemReleaseForm(QWidget* AOwner = nullptr);

    static constexpr int MaxReleases = 10;

    // The formatted text of at most AMax releases of the list, in its order: per release its version, its
    // date in Brazilian Portuguese and its items, in the colours given (hexadecimal, without "#"); empty
    // without releases.
    static QString RenderReleases(const TReleaseList* AReleases, int AMax, const QString& AContentColor,
                                  const QString& ADisabledColor);
    // The same in the current skin's content and disabled text colours, shown in ctRelease.
    void RenderReleases(const TReleaseList* AReleases, int AMax);
    void LoadReleases();

    QLabel* ctRelease() const { return FRelease; }
    // The formatted text ctRelease shows.
    QString ReleaseText() const { return FReleaseText; }

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    static void RenderRelease(const TReleaseDto& ARelease, const QString& AContentColor, const QString& ADisabledColor,
                              QStringList& ALines);
    void SetReleaseText(const QString& AText);

    QScrollArea* FScroll = nullptr;
    QLabel* FRelease = nullptr;
    QString FReleaseText;
    bool FLoaded = false;
};
