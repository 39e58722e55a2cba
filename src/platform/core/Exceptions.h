// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QByteArray>
#include <exception>
#include <memory>

// The toolkit's error hierarchy. Handlers tell errors apart by their exact class
// (typeid), so every class here is a distinct type, and `clone`/`raise` keep that
// class when an error is stored and raised again later.
class Exception : public std::exception {
public:
    explicit Exception(QString message = QString());
    ~Exception() override;

    const QString &message() const { return message_; }
    void setMessage(const QString &message);
    const char *what() const noexcept override { return utf8_.constData(); }

    virtual QString className() const { return QStringLiteral("Exception"); }
    virtual std::unique_ptr<Exception> clone() const { return std::make_unique<Exception>(*this); }
    [[noreturn]] virtual void raise() const { throw *this; }

private:
    QString message_;
    QByteArray utf8_;
};

#define DURF_DECLARE_EXCEPTION(Name, Base)                                                  \
    class Name : public Base {                                                              \
    public:                                                                                 \
        using Base::Base;                                                                   \
        QString className() const override { return QStringLiteral(#Name); }                \
        std::unique_ptr<Exception> clone() const override { return std::make_unique<Name>(*this); } \
        [[noreturn]] void raise() const override { throw *this; }                           \
    };

// The silent abort: ends the operation under way, never shown.
DURF_DECLARE_EXCEPTION(EAbort, Exception)
DURF_DECLARE_EXCEPTION(EConvertError, Exception)
DURF_DECLARE_EXCEPTION(EDatabaseError, Exception)

// What an engine failure was, so callers can react to it without reading the engine's text.
enum class DbErrorKind {
    Other,
    Busy,          // a lock held elsewhere outlasted the wait
    Conflict,      // another writer changed or removed what this write was based on
    Constraint,    // the database refused the values (a key, a NOT NULL, a trigger)
    MissingObject, // no such table, column or index
    Connection,    // the database cannot be reached
};

// A failure the database engine itself reports (a lock, a full disk, a refused write), as
// opposed to a value that does not fit its field. The message is the engine's own text;
// nativeCode is the engine's result code, 0 when the failure is not the engine's own.
class EDBEngineError : public EDatabaseError {
public:
    explicit EDBEngineError(QString message, DbErrorKind kind = DbErrorKind::Other, int nativeCode = 0)
        : EDatabaseError(message), kind_(kind), nativeCode_(nativeCode), engineMessage_(std::move(message))
    {
    }
    DbErrorKind kind() const { return kind_; }
    int nativeCode() const { return nativeCode_; }
    // What the engine said, kept when the message is reworded for the user (setMessage), so
    // that support can still read it.
    const QString &engineMessage() const { return engineMessage_; }

    QString className() const override { return QStringLiteral("EDBEngineError"); }
    std::unique_ptr<Exception> clone() const override { return std::make_unique<EDBEngineError>(*this); }
    [[noreturn]] void raise() const override { throw *this; }

private:
    DbErrorKind kind_;
    int nativeCode_;
    QString engineMessage_;
};

// The native code of a Connection failure during a commit whose outcome could not be found
// out: the change may or may not be stored.
inline constexpr int CommitOutcomeUnknown = -1;

DURF_DECLARE_EXCEPTION(EDBEditError, Exception)
DURF_DECLARE_EXCEPTION(EInvalidCast, Exception)
DURF_DECLARE_EXCEPTION(ERangeError, Exception)
DURF_DECLARE_EXCEPTION(ERegistryException, Exception)
DURF_DECLARE_EXCEPTION(EOutOfResources, Exception)

// Raises the silent abort error ("Operation aborted").
[[noreturn]] void Abort();
