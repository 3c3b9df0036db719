/*
 * Defines the protocol choice and registers it with Qt's meta-object system.
 */
#pragma once

#include <QMetaEnum>
#include <QObject>

namespace ZoRestClient {
Q_NAMESPACE

enum class THttpProtocolEnum { Http, Https };
Q_ENUM_NS(THttpProtocolEnum)

} // namespace ZoRestClient

using ZoRestClient::THttpProtocolEnum;
