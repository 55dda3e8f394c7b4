/*
 * Connects address entry drops on the mailbox tree to assistant creation, and supplies the lists
 * the assistant windows offer. Each drop reads the drag-and-drop rules from the settings file
 * again, and the number of assistants MakeFilter made decides whether and how the user is told.
 */
#include "app/gui/assistant_joins.h"

#include "app/gui/main_window.h"
#include "app/gui/program_scripts.h"
#include "app/settings.h"
#include "app/start_up.h"
#include "automation/make_filter.h"
#include "common/ini_file.h"
#include "automation/script_names.h"
#include "store/gui/frm_mailboxes.h"
#include "store/mail_store.h"
#include "store/mailbox_tree.h"
#include "transfer/account.h"
#include "ui/gui/notice_window.h"

#include <QCursor>

namespace kiv {
namespace {

// The "DragAndDrop" keys are the options window's: read from the settings file at each drop.
DragAndDropRules RulesOf(const QString& settingsFile)
{
    // Loads the whole settings file but keeps only the four drag-and-drop flags. Changes the
    // options window saved therefore apply at the next drop.
    const Settings::DragAndDrop dragAndDrop = ReadAllSettings(IniFile::Load(settingsFile)).dragAndDrop;
    return {dragAndDrop.autoScript, dragAndDrop.autoCopy, dragAndDrop.autoIn, dragAndDrop.autoOut};
}

// A list that could not be saved is reported instead; the assistants stay in memory.
void MakeAndTell(TFrmMain& window, const QString& settingsFile, AssistantLists& lists, const QString& mailbox,
                 const QString& addresses)
{
    // When nothing was made, nothing is shown. Otherwise lastError decides between the info notice
    // and the error notice.
    if (MakeFilter(lists, RulesOf(settingsFile), mailbox, addresses) == 0)
        return;
    if (lists.lastError().isEmpty())
        ShowNotice(&window, QCursor::pos(), AssistantCreatedNotice(addresses), NoticeKind::Info);
    else
        ShowNotice(&window, QCursor::pos(), lists.lastError(), NoticeKind::Error);
}

}  // namespace

void JoinAssistants(TFrmMain& window, StartUp& startUp, ProgramScripts& scripts, TFrmMailboxes& tree)
{
    // The window is the context object, so the connection ends when the window is destroyed. The
    // lambda holds references, so startUp and scripts must outlive that connection.
    QObject::connect(&tree, &TFrmMailboxes::addressEntryDropped, &window,
                     [&window, &startUp, &scripts](const QString& mailbox, const QString& addresses) {
                         MakeAndTell(window, startUp.paths().settingsFile(), scripts.assistants().lists(), mailbox,
                                     addresses);
                     });
}

FilterChoices ProgramFilterChoices(TFrmMain& window, StartUp& startUp)
{
    FilterChoices choices;
    // Each choice is a lambda that reads its source again on every call, so the lists reflect
    // files changed since start-up.
    choices.accounts = [&startUp] { return AccountsFile(startUp.paths().accountsFile()).Names(); };
    choices.mailboxes = [&window] { return MailboxTree::ListMailboxNames(window.store().settings().mailFolder); };
    choices.marks = [&startUp] {
        const auto& names = startUp.settings().marks.desc;
        // The mark descriptions of the running settings are copied into a list.
        return QStringList(names.begin(), names.end());
    };
    choices.scripts = [&startUp] { return ScriptNames(startUp.paths().scripts); };
    return choices;
}

}  // namespace kiv
