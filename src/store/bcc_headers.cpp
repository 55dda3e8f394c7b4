/*
 * Stores a message's BCC addresses as X-Bcc header lines and reads them back into the BCC list,
 * removing the lines.
 */
#include "store/bcc_headers.h"

#include "common/comma_text.h"
#include "mime/header_routines.h"
#include "mime/message.h"

namespace kiv {
namespace {

const QString kBccHeader = QStringLiteral("X-Bcc");
constexpr qsizetype kAddressesPerLine = 5;

}  // namespace

void SaveBccHeaders(TmsMessage& message)
{
    if (message.BCC.Count() == 0)
        return;
    // Old lines are removed only when there are new addresses to write.
    DeleteAllHeaders(message.Headers, kBccHeader);
    QStringList addresses;
    // Only the addresses are kept; display names are not written.
    for (const TmsMailAddress& address : message.BCC)
        addresses.append(address.Address);
    // Example: 12 addresses give three lines holding 5, 5 and 2 addresses.
    for (qsizetype first = 0; first < addresses.size(); first += kAddressesPerLine)
        message.Headers.append(kBccHeader + QStringLiteral(": ") + ToCommaText(addresses.mid(first, kAddressesPerLine)));
}

void LoadBccHeaders(TmsMessage& message)
{
    for (const QString& entry : GetHeaderList(message.Headers, kBccHeader)) {
        const TmsMailAddress address = ParseAddress(entry);
        if (!address.Address.isEmpty())
            message.BCC.AddAddress(address.Address, address.Name);
    }
    DeleteAllHeaders(message.Headers, kBccHeader);
}

}  // namespace kiv
