#pragma once

#include <QString>

class TUserConsts
{
public:
    TUserConsts() = delete;

    // The picture put into a profile or employee without an avatar.
    static QString EmptyUserImageResourceName() { return QStringLiteral("IM_EMPTY_USER_88"); }
};
