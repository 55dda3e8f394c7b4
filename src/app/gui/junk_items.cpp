/*
 * Turns a junk request from the message list into a junk-list entry. The row's stored message is
 * read and parsed, and its subject or sender address goes to MakeScript together with the mail
 * folder, the scripts folder and the settings file. The result decides between an "empty" notice
 * at the cursor, an error box, a "script created" notice, or nothing. scriptListsChanged is
 * emitted whenever MakeScript had something to add, even after an error.
 */
#include "app/gui/junk_items.h"

#include "app/gui/main_window.h"
#include "app/start_up.h"
#include "automation/make_script.h"
#include "automation/selected_messages.h"
#include "mime/message.h"
#include "ui/gui/notice_window.h"

#include <QCursor>

namespace kiv {

JunkItems::JunkItems(TFrmMain& window, StartUp& startUp, TFrmIndex& list, QObject* parent)
    : QObject(parent), window_(window), startUp_(startUp)
{
    connect(&list, &TFrmIndex::trashSimilarRequested, this, &JunkItems::TrashSimilarMessages);
}

void JunkItems::TrashSimilarMessages(int row, TrashSimilar similar)
{
    // A row whose message cannot be read ends the request silently, with no notice and no signal.
    const std::optional<QByteArray> stored = window_.store().ReadMessage(row);
    if (!stored)
        return;
    TmsMessage message;
    message.LoadFromBytes(PrepMessage(*stored));
    const bool bySubject = similar == TrashSimilar::Subject;
    const AppPaths& paths = startUp_.paths();
    const MadeScript made = MakeScript(bySubject ? JunkKind::Subject : JunkKind::Sender,
                                       bySubject ? message.Subject : message.Sender.Address,
                                       {paths.mail, paths.scripts, paths.settingsFile()});
    // An empty result returns before the signal, since no list changed.
    if (made.empty) {
        ShowNotice(&window_, QCursor::pos(),
                   bySubject ? QStringLiteral("The message has no subject to add")
                             : QStringLiteral("The message has no sender address to add"),
                   NoticeKind::Info);
        return;
    }
    if (!made.error.isEmpty())
        window_.ShowError(made.error);
    else if (made.scriptCreated)
        ShowNotice(&window_, QCursor::pos(), QStringLiteral("Auto-Script created, press F4 for details"), NoticeKind::Info);
    Q_EMIT scriptListsChanged();
}

}  // namespace kiv
