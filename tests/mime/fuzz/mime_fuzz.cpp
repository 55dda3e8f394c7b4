// libFuzzer target: raw mail through the decoder, the incoming conversion (attachments saved
// into a temporary folder) and the encoder, in both its sending and its mailbox form. Build with clang and
//   -DKIVMAIL_BUILD_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
//   -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link"
// then run build-fuzz/tests/mime/mime_fuzz -max_total_time=600.
#include "mime/convert_incoming.h"
#include "mime/message.h"
#include "mime/mime_errors.h"
#include "test_context.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    kiv::TmsMessage message(kiv::test::FixedContext());
    message.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    try {
        kiv::ConvertIncoming(message, QStringLiteral("fuzz"), QStringLiteral("EXE COM"), {folder.path(), false, {}});
    } catch (const kiv::MimeError&) {
        // a file that cannot be written is reported to the caller; nothing to check here
    }
    message.SaveToBytes();
    message.SaveToMailboxBytes();
    QDir dir(folder.path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
    return 0;
}
