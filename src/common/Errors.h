#pragma once

#include <QString>
#include <stdexcept>

namespace traxel {

// Base of every error this program raises on purpose; carries the text the user sees.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message);
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// A short read from a report or mnemonic file.
class EReadError : public AppError {
public:
    EReadError();
    static const QString& text();
};

// A date or time that does not exist (month 13, hour 25, ...).
class EConvertError : public AppError {
public:
    using AppError::AppError;
};

// A record length of 4 or less: the user sees its own warning box (caption()), not the
// application's error box.
class ERecordLengthError : public AppError {
public:
    ERecordLengthError();
    static QString caption();
};

// The plain database error kind: what our store layer finds itself (a value too long or
// out of range, an unknown filter text, a field that does not exist, a post without edit).
// The error box names it "Ошибка при работе с базой данных" only when the error is of
// exactly this class.
class EDatabaseError : public AppError {
public:
    using AppError::AppError;
};

// What kind of failure a database engine reported, whichever engine it is.
enum class EngineErrorKind {
    Other,
    CannotOpen,   // the file cannot be opened (missing, no access)
    NotADatabase, // not a database of this program
    Full,         // no room on the disk
    IoError,
    Corrupt,
    Busy,     // another program holds the lock beyond the wait
    ReadOnly, // writing is not possible here
    NoMemory,
    UniqueKey,      // a row with the same unique key exists
    Constraint,     // another rule of the schema refused the write
    LoginRefused,   // a database server refused the user (unknown user, wrong password)
    ConnectionLost, // the connection to a database server broke off
};

// What the database engine itself reports (a file that cannot be opened, a key
// violation, a disk or I/O failure).
class EDBEngineError : public EDatabaseError {
public:
    EDBEngineError(const QString& message, EngineErrorKind kind);
    EngineErrorKind kind() const noexcept { return kind_; }

private:
    EngineErrorKind kind_;
};

// Caption of the application's error box for an error escaping an event handler.
QString errorBoxCaption(const std::exception& error);
// Text of that box.
QString errorBoxText(const std::exception& error);

} // namespace traxel
