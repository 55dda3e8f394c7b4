#pragma once

#include "automation/filter_choices.h"

namespace kiv {

class ProgramScripts;
class StartUp;
class TFrmMailboxes;
class TFrmMain;

// An address book entry dropped on the mailbox tree makes the assistants the "Drag and Drop"
// settings ask for, filing the entry's mail into the mailbox dropped on (or made for it); the
// user is told at the mouse pointer.
void JoinAssistants(TFrmMain& window, StartUp& startUp, ProgramScripts& scripts, TFrmMailboxes& tree);

// What the assistant windows offer, read when asked: the accounts of the accounts file, the
// mailboxes of the mail folder, the mark names of the settings, the scripts of the script folder.
FilterChoices ProgramFilterChoices(TFrmMain& window, StartUp& startUp);

}  // namespace kiv
