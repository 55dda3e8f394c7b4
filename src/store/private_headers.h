#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <string_view>

namespace kiv {

// Header lines and body lines the program keeps in stored messages. Names are matched
// without regard to case on their prefix, colon included.
inline constexpr std::string_view kStatusHeader = "Status:";
inline constexpr std::string_view kMarkHeader = "X-Mark:";
inline constexpr std::string_view kAccountHeader = "X-Account:";
inline constexpr std::string_view kBccHeader = "X-Bcc:";
inline constexpr std::string_view kSmtpHeader = "X-SMTP:";
inline constexpr std::string_view kAttachmentsHeader = "X-Attachments:";
inline constexpr std::string_view kSigLocalHeader = "X-Sig-Local:";
inline constexpr std::string_view kEncryptedByHeader = "X-Encrypted-By:";
inline constexpr std::string_view kRealToHeader = "X-Real-To:";
inline constexpr std::string_view kFoundHeader = "X-Found:";
inline constexpr std::string_view kUidlHeader = "X-UIDL";

// A converted attachment is one body line: this prefix at its first byte, the file's full
// path, a closing quote (see AttachmentLinePath).
inline constexpr std::string_view kAttachmentLinePrefix = "Attachment Converted: \"";

// The separator of messages whose sender is unknown, and of the encrypted wrapper.
inline constexpr std::string_view kUnknownSender = "From ???@???";
// A value of X-Encrypted-By holding this marks a message encrypted by this program.
inline constexpr std::string_view kProductTag = "kivmail";

struct PrivateHeader {
    std::string_view name;
    std::string_view value;
    bool removedBeforeSending;  // the send side strips every occurrence from the outgoing copy
};

inline constexpr std::array<PrivateHeader, 11> kPrivateHeaders{{
    {kStatusHeader, "status letters", true},
    {kMarkHeader, "marking 1 to 8, 0 or absent for none", true},
    {kAccountHeader, "account name", true},
    {kBccHeader, "blind-copy addresses as comma text, five per line", true},
    {kSmtpHeader, "host name of the SMTP server", true},
    {kAttachmentsHeader, "number of files attached when sent at once", true},
    {kSigLocalHeader, "body lines added by the signature, -1 for none", true},
    {kEncryptedByHeader, "mailer name of the program that encrypted the message", true},
    {kRealToHeader, "an address, used when there is no To recipient", false},
    {kFoundHeader, "mailbox in which a search hit was found", true},
    {kUidlHeader, "unique message id given by some servers", false},
}};

// Status letters; they are added and tested without regard to case.
namespace status {
inline constexpr char kUnread = 'U';
inline constexpr char kRead = 'R';
inline constexpr char kReplied = 'W';
inline constexpr char kForwarded = 'F';
inline constexpr char kBounced = 'B';
inline constexpr char kEncrypted = 'X';
inline constexpr char kDeleted = 'D';
inline constexpr char kQueued = 'Q';
inline constexpr char kDraft = 'P';
inline constexpr char kScriptSent = 'S';
}  // namespace status

inline bool HasStatusLetter(const QString& letters, char letter)
{
    return letters.contains(QLatin1Char(letter), Qt::CaseInsensitive);
}

inline QString ToQString(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline QByteArray ToBytes(std::string_view text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace kiv
