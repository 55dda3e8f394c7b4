#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace kiv {

// Base of the mail library's exceptions. The message is shown to the user unchanged.
class EmsException : public std::exception {
public:
    explicit EmsException(QString message);
    const QString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// Wrong use of a client, or a peer that breaks the protocol in a way no reply line describes.
class EmsError : public EmsException {
public:
    using EmsException::EmsException;
};

// The TLS handshake or the server's certificate failed; the message says why.
class EmsTlsError : public EmsError {
public:
    using EmsError::EmsError;
};

class EmsTimedOutError : public EmsException {
public:
    EmsTimedOutError();
};

class EmsCanceledError : public EmsException {
public:
    EmsCanceledError();
};

// The server answered with an unexpected reply; the message is that reply line.
class EmsServerError : public EmsException {
public:
    using EmsException::EmsException;
};

// A dial-up connection failed.
class EmsRASError : public EmsException {
public:
    using EmsException::EmsException;
};

// A socket call failed. Codes and texts follow the classic socket error table
// ("[10061] Connection refused"); codes without a text read "Winsock error no " + code.
class EWinsockError : public EmsException {
public:
    explicit EWinsockError(int code);
    EWinsockError(int code, QString message);
    int Code() const { return code_; }

private:
    int code_;
};

// The text of a socket error code, or an empty string for a code the table does not know.
QString SocketErrorText(int code);

}  // namespace kiv
