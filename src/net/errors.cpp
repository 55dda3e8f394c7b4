/*
 * Builds exception messages and turns numeric socket error codes into text. ErrorTexts holds a
 * fixed table from code to description. SocketErrorText formats a hit as "[code] text" and gives
 * an empty string for a miss, and WinsockMessage then falls back to a generic message.
 * EmsException keeps its message both as a QString and as UTF-8 bytes.
 */
#include "net/errors.h"

#include <QHash>

namespace kiv {

namespace {

const QHash<int, const char*>& ErrorTexts() {
    // The function-local static builds the table on first call and shares it afterwards.
    static const QHash<int, const char*> texts = {
        {0, "No Error"},
        {10004, "Interrupted function call"},
        {10009, "Bad file number"},
        {10013, "Permission denied."},
        {10014, "Bad address"},
        {10022, "Invalid argument"},
        {10024, "Too many open files"},
        {10035, "Resource temporarily not available"},
        {10036, "Operation now in progress"},
        {10037, "Operation already in progress"},
        {10038, "Socket operation on non-socket"},
        {10039, "Destination address required"},
        {10040, "Message too long"},
        {10041, "Protocol wrong type for socket"},
        {10042, "Bad protocol option"},
        {10043, "Protocol not supported"},
        {10044, "Socket type not supported"},
        {10045, "Operation not supported"},
        {10046, "Protocol family not supported"},
        {10047, "Address family not supported by protocol family"},
        {10048, "Address already in use"},
        {10049, "Cannot assign requested address"},
        {10050, "Network is down"},
        {10051, "Network is unreachable"},
        {10052, "Network dropped connection or reset"},
        {10053, "Software caused connection abort"},
        {10054, "Connection reset by peer"},
        {10055, "No buffer space available"},
        {10056, "Socket is already connected"},
        {10057, "Socket is not connected"},
        {10058, "Can't send after socket shutdown"},
        {10059, "Too many references, can't splice"},
        {10060, "Connection timed out"},
        {10061, "Connection refused"},
        {10062, "Too many levels of symbolic links"},
        {10063, "File name too long"},
        {10064, "Host is down"},
        {10065, "No Route to Host"},
        {10066, "Directory not empty"},
        {10067, "Too many processes"},
        {10068, "Too many users"},
        {10069, "Disc Quota Exceeded"},
        {10070, "Stale NFS file handle"},
        {10071, "Too many levels of remote in path"},
        {10091, "Network subsystem is unavailable"},
        {10092, "WINSOCK DLL Version out of range"},
        {10093, "Successful WSAStartup() not yet performed"},
        {10094, "Graceful shutdown in progress"},
        {11001, "Host not found"},
        {11002, "Non-Authoritative Host not found"},
        {11003, "Non-Recoverable errors: FORMERR, REFUSED, NOTIMP"},
        {11004, "Valid name, no data record of requested type"},
    };
    return texts;
}

// 10061 gives "[10061] Connection refused", and a code missing from the table gives "Winsock error
// no" with the number.
QString WinsockMessage(int code) {
    const QString text = SocketErrorText(code);
    return text.isEmpty() ? QStringLiteral("Winsock error no %1").arg(code) : text;
}

}  // namespace

// utf8_ is computed from the stored message_, not from the parameter that was moved into it.
EmsException::EmsException(QString message)
    : message_(std::move(message)), utf8_(message_.toUtf8()) {}

EmsTimedOutError::EmsTimedOutError() : EmsException(QStringLiteral("Operation timed out")) {}

EmsCanceledError::EmsCanceledError() : EmsException(QStringLiteral("Operation has been canceled")) {}

// Takes its text from the code table, with the generic fallback for unknown codes.
EWinsockError::EWinsockError(int code) : EmsException(WinsockMessage(code)), code_(code) {}

// Keeps a caller's text while still recording the code; socket code here passes 0 with Qt's
// message.
EWinsockError::EWinsockError(int code, QString message)
    : EmsException(std::move(message)), code_(code) {}

// Unknown codes give an empty string. Code 0 is in the table and gives "[0] No Error".
QString SocketErrorText(int code) {
    const auto it = ErrorTexts().constFind(code);
    if (it == ErrorTexts().constEnd()) {
        return {};
    }
    return QStringLiteral("[%1] %2").arg(code).arg(QLatin1String(it.value()));
}

}  // namespace kiv
