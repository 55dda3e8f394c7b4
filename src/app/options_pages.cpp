/*
 * Describes the options window and moves its values between the running program, the edit copy and
 * the settings file. The page table is built once and lists every page with the section and key of
 * each field, and fields are matched to the settings key table by section and key.
 * OptionsWorkingCopy builds the edit copy from the file and overlays the values the running
 * program loaded. AdoptOptions copies the edited saveable keys back into the running settings, and
 * SaveOptions writes the options keys into the file while keeping the rest of it.
 */
#include "app/options_pages.h"

#include "app/settings_keys.h"
#include "common/atomic_file.h"
#include "common/ini_file.h"

namespace kiv {
namespace {

// Section names shared by the Mail and Program helpers below and by SaveShowGuide.
const QString kMail = QStringLiteral("Mail");
const QString kProgram = QStringLiteral("Program");

// Field builders: Mail and Program fix the section, In takes it, and Colour also marks the value
// for a colour button. The label is only shown; the section and key must match an entry of the key
// table, or AdoptOptions skips the field.
OptionField Mail(const char* key, const char* label)
{
    return {kMail, QLatin1String(key), QLatin1String(label)};
}

OptionField Program(const char* key, const char* label)
{
    return {kProgram, QLatin1String(key), QLatin1String(label)};
}

OptionField In(const char* section, const char* key, const char* label)
{
    return {QLatin1String(section), QLatin1String(key), QLatin1String(label)};
}

OptionField Colour(const char* section, const char* key, const char* label)
{
    return {QLatin1String(section), QLatin1String(key), QLatin1String(label), true};
}

// The keys of one section that are numbered 1 to `count` ("Desc1" .. "Desc8").
QList<OptionField> Numbered(const char* section, const char* key, const char* label, int count, bool colour)
{
    // Numbered("Marks", "Desc", "Marking", 8, false) gives Desc1 labelled "Marking 1" through
    // Desc8 labelled "Marking 8"; a count of 0 or less gives an empty list.
    QList<OptionField> fields;
    for (int n = 1; n <= count; ++n) {
        fields.append({QLatin1String(section), QLatin1String(key) + QString::number(n),
                       QLatin1String(label) + u' ' + QString::number(n), colour});
    }
    return fields;
}

// Pages are in tree order with their depth: Settings is the root at depth 0, and Program opens a
// depth-1 branch followed by its depth-2 pages Misc to Privacy / Security. Marking and Style
// Quoted join lists with +, so Marking holds Desc1..Desc8 then Col1..Col8, and Style Quoted holds
// two flags then ColQuote1..ColQuote5 as colours.
QList<OptionsPage> BuildPages()
{
    return {
        {"Settings", 0,
         {Program("ShowGuide", "Show the quick guide at start"), Program("ShowHints", "Show tool tips"),
          Program("DateFormat", "Date format (0 DD/MM/YYYY, 1 MM/DD/YYYY, 2 YYYY/MM/DD)"),
          Mail("SMTP", "SMTP server when the account names none")}},
        {"Program", 1,
         {Program("HideForm", "Closing the main window hides the program"),
          Program("MinToTray", "Minimise to the tray"),
          Program("ErrorsToFront", "Show the activity log when a run ends with errors"),
          Program("ErrorsWhileOnline", "Show errors while the run goes on"),
          Program("TimeOut", "Network time-out (seconds)"), Program("ThreadLimit", "Most checks at once"),
          Mail("AutoDial", "Dial before going online"), Mail("AutoHangup", "Hang up after online work"),
          Mail("RAS", "Dial-up connection"), Program("ProxyHost", "Proxy host for images"),
          Program("ProxyPort", "Proxy port")}},
        {"Misc", 2,
         {Program("SendWithAltN", "Send button on Alt+N"), Program("EmptyTrash", "Empty Trash on exit"),
          Mail("QueryAttach", "Ask before opening an attachment"),
          Mail("QueryDelAttach", "Offer to delete attached files with their message"),
          Mail("OverwriteAttach", "Overwrite attached files"),
          Mail("OverwriteExt", "Overwrite only these extensions"),
          Program("SpellCheck", "Check spelling before sending"),
          Program("AskSpell", "Ask before checking spelling"),
          Program("SpellProceed", "Offer to send after a cancelled check"),
          Program("UserSound", "Play my own new-mail sound"), Program("SoundFile", "Sound file")}},
        {"Automation", 2,
         {Mail("AutoCheck", "Check mail automatically"), Mail("AutoCheckTime", "Minutes between checks"),
          Mail("SendOnCheck", "Send queued mail after each check"),
          Program("AutoBackup", "Back up the mailboxes automatically"),
          Program("BackupFreq", "Back up every this many shutdowns"), Program("BackupDir", "Backup folder"),
          Program("VirusScan", "Run a virus scanner after a check"), Program("VirusScanner", "Virus scanner"),
          Program("VirusParam", "Its parameters"), Program("VirusExt", "Extensions that call for a scan")}},
        {"Drag and Drop", 2,
         {In("DragAndDrop", "AutoScript", "Make an assistant for a dropped address"),
          In("DragAndDrop", "AutoCopy", "Copy the contact's mail instead of moving it"),
          In("DragAndDrop", "AutoIn", "The assistant runs on incoming mail"),
          In("DragAndDrop", "AutoOut", "The assistant runs on outgoing mail"),
          In("DragAndDrop", "Forward", "A message dropped on an address is forwarded")}},
        {"Directories", 2,
         {Mail("AttachPath", "Attachments"), Program("MailPath", "Mailboxes"),
          Program("AddressPath", "Address books"), Program("ScriptPath", "Scripts"),
          Program("SigPath", "Signatures"), Program("TemplatePath", "Templates"), Program("IconPath", "Icons"),
          Program("SkinPath", "Skins")}},
        {"Privacy / Security", 2,
         {Program("PassStart", "Ask for the privacy password at start"),
          Program("PassOptions", "Ask for it before the options open"),
          Program("PassAccounts", "Ask for it before the accounts open"),
          Program("PassRemote", "Ask for it before the server view connects")}},
        {"Message", 1,
         {In("Message", "UseReplyHeader", "Reply header"), In("Message", "ReplyHeader", "Reply header text"),
          In("Message", "UseForwardHeader", "Forward header"),
          In("Message", "ForwardHeader", "Forward header text"),
          In("Message", "UseBounceHeader", "Bounce header"), In("Message", "BounceHeader", "Bounce header text"),
          In("Message", "UseFooterR", "Footer on replies"), In("Message", "UseFooterF", "Footer on forwards"),
          In("Message", "UseFooterB", "Footer on bounced messages"), In("Message", "FooterL", "Footer text"),
          In("Message", "Spell", "Underline misspelled words"), In("Message", "WideCaret", "Wide caret")}},
        {"Defaults", 2,
         {In("Defaults", "BackColour", "Own background colour"), Colour("Defaults", "BackCol", "Background"),
          In("Defaults", "MainColour", "Own text colour"), Colour("Defaults", "MainCol", "Text"),
          In("Defaults", "SigColour", "Own signature colour"), Colour("Defaults", "SigCol", "Signature"),
          In("Defaults", "FontBody", "Own text font"), In("Defaults", "MainFont", "Text font"),
          In("Defaults", "MainStyle", "Text style (1 bold, 2 italic, 4 underline)"),
          In("Defaults", "MainSize", "Text size"), In("Defaults", "FontSig", "Own signature font"),
          In("Defaults", "SigFont", "Signature font"), In("Defaults", "SigStyle", "Signature style"),
          In("Defaults", "SigSize", "Signature size"), In("Defaults", "DefSig", "Signature as last used"),
          In("Defaults", "SigLast", "Remember the last signature"), In("Defaults", "DefSigOn", "Signature always on"),
          In("Defaults", "DefFormat", "Format as last used"), In("Defaults", "Format", "Format"),
          In("Defaults", "FormatLast", "Last format")}},
        {"Marking", 2, Numbered("Marks", "Desc", "Marking", 8, false) + Numbered("Marks", "Col", "Colour", 8, true)},
        {"Quoting", 2,
         {In("Message", "QuoteReplies", "Quote the text when replying"),
          In("Message", "UseQuoteChar", "Begin quoted lines with"), In("Message", "QuoteChar", "Quote characters"),
          In("Message", "QuoteSel", "Quote only the selection"), In("Message", "QuoteWrap", "Wrap quoted text"),
          In("Message", "WrapAt", "after column"), In("Message", "WrapAll", "Always wrap text"),
          In("Message", "WrapAllAt", "after column"), In("Message", "CursorBelow", "Cursor below the quote")}},
        {"Style Quoted", 2,
         QList<OptionField>{Program("ColourQuoted", "Colour quoted lines"),
                            Program("ItalicizeQuoted", "Italicise quoted lines")}
             + Numbered("Program", "ColQuote", "Level", 5, true)},
        {"Appearance", 1,
         {Mail("Headers", "Show the header block"), Mail("FullHeaders", "Show every header line"),
          Mail("ViewAttach", "Show the attachment pane"), Program("ShowInLine", "Show attached pictures in-line"),
          Program("ShowImages", "Download external images"), Mail("FastRead", "Fast reading"),
          Mail("Single", "Open a mailbox with one click")}},
        {"Fonts", 2,
         {Program("MessageFont", "Message font"), Program("MessageFontSize", "Message font size"),
          Program("IndexFont", "List font"), Program("IndexFontSize", "List font size")}},
        {"Colors", 2,
         {In("Skin", "Name", "Skin"), Colour("Skin", "Background", "Background"), Colour("Skin", "Text", "Text"),
          Colour("Skin", "MsgText", "Message text"), Colour("Skin", "MsgBack", "Message background"),
          Colour("Skin", "MsgLink", "Links"), Colour("Skin", "Shading", "Shading"),
          Colour("Skin", "TagBack", "Tag background"), Colour("Skin", "TagText", "Tag text"),
          Colour("Skin", "WindowBackground", "Window background"), Colour("Skin", "WindowText", "Window text"),
          Colour("Skin", "ToolbarBack", "Tool bar"), Colour("Skin", "ToolbarText", "Tool bar text"),
          Colour("Skin", "ToolbarHigh", "Tool bar highlight"),
          Colour("Skin", "SmallToolbarBack", "Small tool bar")}},
        {"Index", 2,
         {Program("ColOrder", "Column order"), Program("AddToTop", "Newest message first"),
          Program("OpenLast", "Show the selected message when a mailbox opens"),
          Program("ShadeCols", "Shade the list"), Program("VertShade", "Shaded columns (bit set)"),
          Program("HorShade", "Shade in bands of rows"), Program("HorLines", "Rows per band"),
          Program("Grid", "Grid lines"), Program("UserCol1", "Custom column 1"),
          Program("UserCol2", "Custom column 2"), Program("UserCol3", "Custom column 3")}},
        {"Address Books", 1,
         {Program("CurrentAddress", "Current address book"), Program("Addresses", "Address books"),
          Program("AddressView", "Mini address list style (0 large icons, 1 small, 2 list, 3 details)")}},
        {"Address Lookup", 2, {Program("Lookup", "Lookup options (bit set)")}},
    };
}

// Copies one key's value from one Settings to another through the key's accessor. The visitor
// takes the pointee type T of the source alternative and reads the same alternative from the
// target; std::get throws std::bad_variant_access if the target holds a different one.
void CopyKey(const SettingKey& key, const Settings& from, Settings& to)
{
    // The accessor hands out pointers into a Settings; `from` is only read.
    const SettingKey::Field source = key.field(const_cast<Settings&>(from));
    const SettingKey::Field target = key.field(to);
    std::visit(
        [&](auto* value) {
            using T = std::remove_pointer_t<decltype(value)>;
            *std::get<T*>(target) = *value;
        },
        source);
}

}  // namespace

const QList<OptionsPage>& OptionsPages()
{
    // Built on the first call and kept for the life of the program; a function-local static is
    // initialised thread-safely, and the returned reference stays valid.
    static const QList<OptionsPage> pages = BuildPages();
    return pages;
}

// A linear scan of the key table by exact, case-sensitive section and key. The first match wins,
// so a duplicate entry later in the table is never found.
const SettingKey* FindSettingKey(const QString& section, const QString& key)
{
    for (const SettingKey& entry : SettingKeys()) {
        if (entry.section == section && entry.key == key)
            return &entry;
    }
    return nullptr;
}

// Returns the index of the first title whose lower-cased form starts with the lower-cased key, or
// the last index when none does. With titles Settings, Program, Misc, the key "prog" gives 1 and
// "zzz" gives 2. An empty key gives 0, and so does an empty title list.
int PageIndexForKey(const QStringList& titles, const QString& key)
{
    const QString wanted = key.toLower();
    int index = 0;
    // The test index + 1 < size stops before the last title, which is returned without being
    // checked.
    while (index + 1 < titles.size() && !titles.at(index).toLower().startsWith(wanted))
        ++index;
    return index;
}

Settings OptionsWorkingCopy(const Settings& running, const IniFile& file)
{
    // Starts from the file, so keys the running program never loads still show their stored
    // values.
    Settings copy = ReadAllSettings(file);
    for (const SettingKey& key : SettingKeys()) {
        // Keys the running program loaded take its current values, which may have changed since
        // they were read from the file.
        if (key.flags & SettingKey::kLoad)
            CopyKey(key, running, copy);
    }
    // ReadAllSettings leaves keepMailPath false; carrying it over keeps SaveOptions from writing
    // the backup's mail folder as MailPath.
    copy.keepMailPath = running.keepMailPath;
    return copy;
}

void AdoptOptions(const Settings& edited, Settings& running)
{
    // Walks the fields of every page rather than the whole table, so only keys the window shows
    // are adopted. A field with no table entry, or whose entry lacks kSave, is skipped and lives
    // in the file only; a key shown on two pages is simply copied twice.
    for (const OptionsPage& page : OptionsPages()) {
        for (const OptionField& field : page.fields) {
            const SettingKey* key = FindSettingKey(field.section, field.key);
            if (key && (key->flags & SettingKey::kSave))
                CopyKey(*key, edited, running);
        }
    }
}

bool SaveOptions(const QString& settingsFile, const Settings& edited, QString* error)
{
    // Loading the current file first keeps every key this save does not write; kOwnerOnly makes
    // the file readable by its owner only.
    IniFile ini = IniFile::Load(settingsFile);
    SaveOptionKeys(ini, edited);
    return ini.Save(settingsFile, error, kOwnerOnly);
}

bool SaveShowGuide(const QString& settingsFile, bool show, QString* error)
{
    IniFile ini = IniFile::Load(settingsFile);
    // Writes only this key, so the guide's check box can be stored without touching any other
    // option.
    ini.WriteBool(kProgram, QStringLiteral("ShowGuide"), show);
    return ini.Save(settingsFile, error, kOwnerOnly);
}

}  // namespace kiv
