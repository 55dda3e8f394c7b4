// libFuzzer target: raw mail through the decoder, the incoming conversion (attachments saved
// into a temporary folder) and the encoder, in both its sending and its mailbox form; the
// mailbox form is read back as the store reads it. Build with clang and
//   -DKIVMAIL_BUILD_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
//   -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link"
// then run build-fuzz/tests/mime/mime_fuzz -max_total_time=600.
#include "mime/convert_incoming.h"
#include "mime/message.h"
#include "mime/mime_errors.h"
#include "store/mailbox_file.h"
#include "store/mailbox_scanner.h"
#include "store/mailbox_text.h"
#include "test_context.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The store must find the program's own header lines in the header block of the stored
// form, and no attachment line but those the conversion wrote for its files.
void CheckStoredForm(const QByteArray& mailboxForm, qsizetype filesWritten)
{
    const QByteArray text = kiv::BuildStoredText(mailboxForm);
    const QByteArrayView header = QByteArrayView(text).first(kiv::MailboxScanner::HeaderSize(text));
    if (kiv::HeaderValue("X-Account:", header) != "fuzz" || kiv::HeaderValue("Status:", header) != "U")
        std::abort();
    kiv::LineCursor lines(QByteArrayView(text).sliced(header.size()));
    QByteArrayView line;
    qsizetype attachmentLines = 0;
    while (lines.Next(&line)) {
        if (kiv::AttachmentLinePath(line))
            ++attachmentLines;
    }
    if (attachmentLines != filesWritten)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    kiv::TmsMessage message(kiv::test::FixedContext());
    message.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    QDir dir(folder.path());
    try {
        kiv::ConvertIncoming(message, QStringLiteral("fuzz"), QStringLiteral("EXE COM"), {folder.path(), false, {}});
        CheckStoredForm(message.SaveToMailboxBytes(), dir.entryList(QDir::Files | QDir::Hidden | QDir::System).size());
    } catch (const kiv::MimeError&) {
        // a file that cannot be written is reported to the caller; nothing to check here
    }
    message.SaveToBytes();
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
    return 0;
}
