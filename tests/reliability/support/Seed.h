// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>
#include <random>
#include <string>

// The seed of a randomised test: DURF_RELIABILITY_SEED when set (to replay a failure),
// otherwise a fresh one. Tests put seedTrace() into every failure message.
inline quint64 reliabilitySeed()
{
    bool ok = false;
    const quint64 given = qEnvironmentVariable("DURF_RELIABILITY_SEED").toULongLong(&ok);
    if (ok)
        return given;
    std::random_device device;
    return (static_cast<quint64>(device()) << 32) ^ device();
}

inline std::string seedTrace(quint64 seed)
{
    return QStringLiteral("seed %1 (replay with DURF_RELIABILITY_SEED=%1)").arg(seed).toStdString();
}
