/*
 * Fixed Portuguese captions, sizes and times shared by the dialogs, given as functions so that
 * each QString is made when asked for.
 */
#pragma once

#include <QString>

class TDialogsConsts
{
public:
    TDialogsConsts() = delete;

    /* The ampersand follows the Qt convention for a button's shortcut letter: "&Não" shows as
       "Não" and answers to Alt+N. */
    static QString CancelButtonCaption() { return QStringLiteral("&Cancelar"); }
    static QString NoButtonCaption() { return QStringLiteral("&Não"); }
    static QString OkButtonCaption() { return QStringLiteral("&Ok"); }
    static QString YesButtonCaption() { return QStringLiteral("&Sim"); }
    static QString DetailsCaption() { return QStringLiteral("Detalhes técnicos"); }
    static QString ProgressCaption() { return QStringLiteral("Operação em andamento, por favor aguarde..."); }
    static constexpr int ProgressWidth() { return 350; }
    static constexpr int ProgressHeight() { return 145; }
    static constexpr int SnackbarAnimationTimeInMs() { return 200; }
    /* Milliseconds, so 3000 is three seconds. */
    static constexpr int SnackbarDurationTimeInMs() { return 3000; }
    static QString WaitTitle() { return QStringLiteral("Por favor aguarde"); }
    static QString WaitContent() { return QStringLiteral("Executando a operação solicitada..."); }
};
