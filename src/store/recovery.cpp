#include "store/recovery.h"

#include "store/compressor.h"
#include "store/mailbox_file.h"
#include "store/mailbox_state.h"

namespace kiv {

void RecoverInterruptedWrites(const MailboxLocation& box)
{
    RecoverInterruptedCompression(box);
    if (RecoverInterruptedAppend(box.mbx()))
        ForgetCounter(box.dat());
    RecoverInterruptedAppend(box.idx());
    RecoverInterruptedAppend(box.deletions());
}

}  // namespace kiv
