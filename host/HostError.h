// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <stdexcept>

// What stops the host before it can do its work: one line for the user, then a non-zero exit.
class HostError : public std::runtime_error {
public:
    explicit HostError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};
