#pragma once

#include "Zo.Dependencies.Container.Intf.h"

#include <QString>

#include <memory>

// Unpacks the dependency archives that the executable carries, in its constructor. On Linux the
// program's libraries are package dependencies, so a build carries no list and nothing happens. When a
// list is present, the archives go to a per-user folder (never the program's folder, which is not the
// user's to write), and entries with an absolute path or ".." are refused.
class TDependenciesContainer : public IDependenciesContainer
{
public:
    explicit TDependenciesContainer(const QString& ATargetDir = DefaultTargetDir());
    static QString DefaultTargetDir();

private:
    void Unpack(const QString& AResourceName, const QString& ATargetDir);
};

class TDependenciesContainerFactory
{
public:
    static std::shared_ptr<IDependenciesContainer> New();
};
