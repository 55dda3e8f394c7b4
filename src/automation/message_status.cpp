/*
 * Sets letters in a message's Status header: deletion always leaves exactly one "D" at the end,
 * while "X" is added only when it is missing.
 */
#include "automation/message_status.h"

#include "mime/message.h"
#include "store/private_headers.h"
#include "transfer/prepare_queued.h"

namespace kiv {
namespace {

const QString kStatus = QStringLiteral("Status");

}  // namespace

void MarkDeleted(TmsMessage& message)
{
    QString letters = StatusLetters(message);
    // Removing every deletion letter first keeps repeated calls from piling them up.
    letters.remove(QLatin1Char(status::kDeleted), Qt::CaseInsensitive);
    ReplaceHeader(message, kStatus, letters + QLatin1Char(status::kDeleted));
}

void MarkForEncryption(TmsMessage& message)
{
    const QString letters = StatusLetters(message);
    if (!HasStatusLetter(letters, status::kEncrypted))
        ReplaceHeader(message, kStatus, letters + QLatin1Char(status::kEncrypted));
}

}  // namespace kiv
