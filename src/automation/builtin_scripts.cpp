/*
 * Holds the built-in scripts as one raw text in the script language and serves it as a list of
 * lines, split once on first use. BuiltInScript cuts one script out of that list by its header
 * line, and SaveBuiltIn walks the same list to write each script to a file of its own. Both depend
 * on every script starting with a header line that begins with kHeader, so a script added to the
 * text needs such a line to be found or saved.
 */
#include "automation/builtin_scripts.h"

#include "common/text_file.h"

namespace kiv {
namespace {

// The header prefix; a header line is this, one space, then the script's name, and any line
// starting with it ends the script before it.
const QString kHeader = QStringLiteral("{###");

// Header and comment lines are comments of the script language.
constexpr char16_t kCollection[] = uR"kiv({### Archive Old Mail
{ Moves the selected messages that are older than a number of days into an archive mailbox. }
{ Use: select the messages and run this script on them, from the Scripts page or a button. }
External $userdata1 "Archive messages older than: (days)" 30
External $userdata2 "Which mailbox should I archive them to:%mailboxes%" Archives
ReadHeader $date Date %message
GetDate $today
SubDays #age $today $date
if #age = -1 then Leave
if #age > $userdata1 then Archive
goto Leave
:Archive
AppendToFile True
set $mailbox $userdata2
AddStrings $mailbox .mbx
SaveMessage %message $mailbox
DeleteMessage %message
:Leave
{### Create Mailbox
{ Asks for the name of a new mailbox and creates it. }
{ Use: run it from a button or the Scripts page; the message it runs on is not used. }
InputBox $name "Name of the new mailbox:"
Trim $name
CharCount #length $name
if #length = 0 then Leave
set $file $name
AddStrings $file .mbx
set $blank " "
SaveBody $blank $file
RefreshMailboxes
:Leave
{### Display Raw Message
{ Shows a message exactly as it is stored, all headers included, in your text editor. }
{ Use: select a message and run this script on it, from the Scripts page or a button. }
set $file ~msg.tmp
ReadAllHeaders $raw %message
AppendBody $raw ""
ReadRawBody $body %message
AddStrings $raw $body
SaveBody $raw $file
set $path $mailpath
AddStrings $path $file
Execute $path
Wait 3
DeleteFile $file
{### Filter Message
{ Copies a message into a mailbox when one of its headers contains a word. }
{ Use: in the scripts run on incoming or outgoing mail, or on selected messages. }
External $userdata1 "Which header would you like me to scan%headers%" From
External $userdata2 "What word should I look for" newsletter
External $userdata3 "Which mailbox should I copy it to%mailboxes%" Newsletters
External $userdata4 "Keep the original message?%bool%" Yes
ReadHeader $value $userdata1 %message
Lowercase $value
set $word $userdata2
Lowercase $word
if $word ^ $value then Found
goto Leave
:Found
AppendToFile True
set $mailbox $userdata3
AddStrings $mailbox .mbx
SaveMessage %message $mailbox
set &keep $userdata4
if &keep then Leave
DeleteMessage %message
:Leave
{### Junk Messages from Sender
{ Moves incoming mail from the senders of a list to the trash. }
{ Use: in the scripts run on incoming mail; list one sender address a line. }
External $userfile1 "Junk Senders..." junksender.txt
set $file $userfile1
set $mailbox trash.mbx
AppendToFile True
ReadHeader $header From %message
ExtractEmail $header
Lowercase $header
OpenBody $m $file
Lowercase $m
TrimLines $m
LinePos #a $header $m
if #a = -1 then Leave
SaveMessage %message $mailbox
DeleteMessage %message
:Leave
{### Junk Messages with Subject
{ Moves incoming mail whose subject contains a text of a list to the trash. }
{ Use: in the scripts run on incoming mail; list one text a line. }
External $userfile1 "Junk Subjects..." junksubject.txt
set $file $userfile1
set $mailbox trash.mbx
AppendToFile True
ReadHeader $header Subject %message
Lowercase $header
OpenBody $m $file
Lowercase $m
TrimLines $m
LineCount #count $m
Dec #count
set #i 0
:Loop
GetLine $a #i $m
if $a ^ $header then FoundValue
Inc #i
if #i > #Count then Leave
goto Loop
:FoundValue
SaveMessage %message $mailbox
DeleteMessage %message
:Leave
{### Vacation Message
{ Answers incoming mail while you are away: your template, then the message quoted. }
{ Use: in the scripts run on incoming mail; write your answer with the template button. }
{ The answers wait in Out. Automated mail, list mail and mail from your own addresses }
{ get no answer, and each sender gets at most one answer in the number of days set below; }
{ the senders answered are kept with the date in vacation-answered.txt in the mail folder. }
{ Its answers say they are automatic, so that other responders do not answer them. }
External $userfile1 "Create message template" vacation.txt
External $userdata1 "Answer the same sender again after: (days)" 7
set $template $userfile1
set $answeredfile vacation-answered.txt
ReadHeader $sender From %message
ExtractEmail $sender
CharCount #length $sender
if #length = 0 then Leave
ReadHeader $value Return-Path %message
Trim $value
if $value = "<>" then Leave
ReadHeader $value Auto-Submitted %message
Trim $value
Lowercase $value
CharCount #length $value
if #length = 0 then NotAutomated
if $value ! no then Leave
:NotAutomated
ReadHeader $value Precedence %message
Trim $value
set $bulk "bulk\nlist\njunk"
LinePos #found $value $bulk
if #found > -1 then Leave
ReadHeader $value List-Id %message
Trim $value
CharCount #length $value
if #length > 0 then Leave
set $accountsfile $apppath
AddStrings $accountsfile accounts.ini
OpenBody $accounts $accountsfile
TrimLines $accounts
set $own "email="
AddStrings $own $sender
LinePos #found $own $accounts
if #found > -1 then Leave
GetDate $today
set #period $userdata1
OpenBody $answered $answeredfile
LinePos #found $sender $answered
if #found = -1 then Answer
Inc #found
GetLine $when #found $answered
SubDays #age $today $when
if #age < 0 then Answer
if #age < #period then Leave
:Answer
InsertLine $answered 0 $today
InsertLine $answered 0 $sender
SaveBody $answered $answeredfile
CreateMessage %reply
ReadEmail $me
SetHeader %reply From $me
SetHeader %reply To $sender
ReadHeader $subject Subject %message
Trim $subject
set $resubject "Re: "
AddStrings $resubject $subject
SetHeader %reply Subject $resubject
SetHeader %reply Auto-Submitted auto-replied
OpenBody $body $template
AppendBody $body " "
ReadBody $quoted %message
QuoteBody $quoted
AddStrings $body $quoted
AssignBody %reply $body
AppendToFile True
SaveMessage %reply Out.mbx
:Leave
)kiv";

}  // namespace

const QStringList& BuiltInScripts()
{
    // A function-local static, so the text is split only once and the same list is returned on
    // every call; trimming removes the line break before the closing delimiter, so the last script
    // does not end with it.
    static const QStringList lines = SplitLines(QString::fromUtf16(kCollection).trimmed());
    return lines;
}

QStringList BuiltInScript(const QString& name)
{
    const QStringList& lines = BuiltInScripts();
    // Matches the whole header line exactly: "Create Mailbox" finds "{### Create Mailbox", while
    // "create mailbox" or a name with a trailing space finds nothing.
    const qsizetype start = lines.indexOf(kHeader + u' ' + name);
    if (start < 0)
        return {};
    qsizetype end = start + 1;
    // Scans to the next header or to the end of the list; for the last script, Vacation Message,
    // end stops at lines.size().
    while (end < lines.size() && !lines[end].startsWith(kHeader))
        ++end;
    // Keeps the header line and every line up to, but not including, the next header.
    return lines.mid(start, end - start);
}

bool SaveBuiltIn(const QString& scriptFolder)
{
    bool written = true;
    QStringList collected;
    QString name;
    // Writes the lines collected for the current name, if there is one, and always empties the
    // collection; with no name yet, any lines before the first header are dropped.
    const auto flush = [&] {
        if (!name.isEmpty())
            written = WriteTextFile(scriptFolder + name + QStringLiteral(".kiv"), collected) && written;
        collected.clear();
    };
    for (const QString& line : BuiltInScripts()) {
        if (line.startsWith(kHeader)) {
            // A header ends the previous script, so its lines are written before the new name is
            // taken.
            flush();
            // Skips the four header characters and the space: "{### Filter Message" gives "Filter
            // Message", written as scriptFolder + "Filter Message.kiv".
            name = line.mid(5);
        }
        // The header line itself is collected too, so each file starts with it.
        collected.append(line);
    }
    // Writes the last script, which no following header ends.
    flush();
    return written;
}

}  // namespace kiv
