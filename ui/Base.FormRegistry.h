#pragma once

#include "Base.Form.h"

#include <QStringList>

#include <functional>

// The window classes of the program by their class names (the main menu opens windows by class, a
// search window finds its record window by name). Each class registers itself from its folder's
// Register... function; a window class registered so has a constructor taking its owner widget and its
// own StaticClassName (VW_CLASS_NAME).
class TFormRegistry
{
public:
    using TFactory = std::function<TBaseForm*(QWidget* AOwner)>;

    TFormRegistry() = delete;

    template <typename T>
    static void Register()
    {
        RegisterFactory(T::StaticClassName(),
                        [](QWidget* AOwner) -> TBaseForm* { return TBaseForm::Create<T>(AOwner); });
    }
    // A later registration of the same name (compared without regard to case) replaces the earlier one.
    static void RegisterFactory(const QString& AClassName, TFactory AFactory);
    // Forgets a class (tests that need a class to be absent); nothing when it is not registered.
    static void Unregister(const QString& AClassName);
    static bool IsRegistered(const QString& AClassName);
    static QStringList ClassNames();
    // A new window of that class, constructed; raises when no class of that name is registered.
    static TBaseForm* Create(const QString& AClassName, QWidget* AOwner = nullptr);
};
