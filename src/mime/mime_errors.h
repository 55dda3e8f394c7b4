#pragma once

#include <QString>

#include <stdexcept>

namespace kiv {

// Errors of the message library. The text is shown to the user unchanged.
class MimeError : public std::runtime_error {
public:
    explicit MimeError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// A message that cannot be sent as it is (no sender, no recipient).
class EMessageError : public MimeError {
    using MimeError::MimeError;
};

// A message whose structure cannot be decoded (a boundary never found, an unreadable part).
class EMessageParserError : public MimeError {
    using MimeError::MimeError;
};

// Bytes that a transfer codec cannot read.
class ECodecError : public MimeError {
    using MimeError::MimeError;
};

}  // namespace kiv
