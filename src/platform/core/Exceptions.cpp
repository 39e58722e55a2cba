// SPDX-License-Identifier: MIT
#include "platform/core/Exceptions.h"

// Members initialise in declaration order, so utf8_ is made from the stored message_, not from the
// moved-from parameter.
Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

Exception::~Exception() = default;

void Exception::setMessage(const QString &message)
{
    message_ = message;
    utf8_ = message_.toUtf8();
}

void Abort()
{
    throw EAbort(QStringLiteral("Operation aborted"));
}
