/*
 * Builds the single table that ties every key of the settings file to a member of Settings. Each
 * Add function appends one section's rows: a section name, a key, a flag set, and a lambda that
 * returns a pointer to the matching member of whatever Settings it is given. That lets one table
 * serve both reading and writing. BuildKeys calls the Add functions in a fixed order, and that
 * order is the order of the rows. SettingKeys builds the table once, on its first call, and hands
 * every caller the same const vector.
 */
#include "app/settings_keys.h"

namespace kiv {
namespace {

// Short names for the flags so that each row fits on one line. LS is L | S, that is 1 | 2 = 3: the
// key is both read at start and written at shutdown. O stands alone on rows that only the options
// window writes.
constexpr unsigned L = SettingKey::kLoad;
constexpr unsigned S = SettingKey::kSave;
constexpr unsigned O = SettingKey::kOptions;
constexpr unsigned LS = L | S;
constexpr unsigned Quoted = SettingKey::kQuoted;
constexpr unsigned DialUp = SettingKey::kDialUpPass;

// Expands to a lambda that captures nothing and returns the address of the named member inside the
// Settings passed in. The member's type picks the variant alternative, so it must be bool, int or
// QString, or the row does not compile. The pointer is only good while that Settings object lives.
#define KIV_FIELD(member) [](Settings& s) -> SettingKey::Field { return &s.member; }

// Appends the "Mail" section's rows. Only DialUpPass carries kDialUpPass on top of LS, so it alone
// goes through the scrambling path.
void AddMail(std::vector<SettingKey>& keys)
{
    // One QString is shared by every row of the section, so the section name is spelled only once.
    const QString m = QStringLiteral("Mail");
    keys.insert(keys.end(), {
        {m, "SMTP", LS, KIV_FIELD(mail.smtp)},
        {m, "AttachPath", LS, KIV_FIELD(mail.attachPath)},
        {m, "FullHeaders", LS, KIV_FIELD(mail.fullHeaders)},
        {m, "FastRead", LS, KIV_FIELD(mail.fastRead)},
        {m, "Single", LS, KIV_FIELD(mail.single)},
        {m, "SendOnCheck", LS, KIV_FIELD(mail.sendOnCheck)},
        {m, "ViewAttach", LS, KIV_FIELD(mail.viewAttach)},
        {m, "AutoDial", LS, KIV_FIELD(mail.autoDial)},
        {m, "AutoHangup", LS, KIV_FIELD(mail.autoHangup)},
        {m, "QueryAttach", LS, KIV_FIELD(mail.queryAttach)},
        {m, "QueryDelAttach", LS, KIV_FIELD(mail.queryDelAttach)},
        {m, "OverwriteAttach", LS, KIV_FIELD(mail.overwriteAttach)},
        {m, "OverwriteExt", LS, KIV_FIELD(mail.overwriteExt)},
        {m, "AutoCheck", LS, KIV_FIELD(mail.autoCheck)},
        {m, "AutoCheckTime", LS, KIV_FIELD(mail.autoCheckTime)},
        {m, "RAS", LS, KIV_FIELD(mail.ras)},
        {m, "DialUpPass", LS | DialUp, KIV_FIELD(mail.dialUpPass)},
        {m, "PrivacyPass", LS, KIV_FIELD(mail.privacyPass)},
        {m, "DefaultAccount", LS, KIV_FIELD(mail.defaultAccount)},
        {m, "Headers", LS, KIV_FIELD(mail.headers)},
    });
}

// Appends the "Program" section, and its flags vary from row to row. The L | O rows (PassStart,
// ShowGuide) are read at start but written only by the options window. The L-only rows
// (HeaderDivider, TimeSlice, ThreadDelay, MailboxDelay) are read but never written back. The
// O-only rows at the end are left alone by both LoadIni and SaveIni. Addresses is the one quoted
// row.
void AddProgram(std::vector<SettingKey>& keys)
{
    const QString p = QStringLiteral("Program");
    keys.insert(keys.end(), {
        {p, "PassStart", L | O, KIV_FIELD(program.passStart)},
        {p, "PassOptions", LS | O, KIV_FIELD(program.passOptions)},
        {p, "PassAccounts", LS | O, KIV_FIELD(program.passAccounts)},
        {p, "PassRemote", LS | O, KIV_FIELD(program.passRemote)},
        {p, "HideForm", LS, KIV_FIELD(program.hideForm)},
        {p, "MinToTray", LS, KIV_FIELD(program.minToTray)},
        {p, "ErrorsToFront", LS, KIV_FIELD(program.errorsToFront)},
        {p, "ErrorsWhileOnline", LS, KIV_FIELD(program.errorsWhileOnline)},
        {p, "DateFormat", LS, KIV_FIELD(program.dateFormat)},
        {p, "ShowHints", LS, KIV_FIELD(program.showHints)},
        {p, "ShowInLine", LS, KIV_FIELD(program.showInLine)},
        {p, "Privacy", LS, KIV_FIELD(program.privacy)},
        {p, "CurrentAddress", LS, KIV_FIELD(program.currentAddress)},
        {p, "Lookup", LS, KIV_FIELD(program.lookup)},
        {p, "ShowToolbar", LS, KIV_FIELD(program.showToolbar)},
        {p, "ShowPreview", LS, KIV_FIELD(program.showPreview)},
        {p, "OnLine", LS, KIV_FIELD(program.onLine)},
        {p, "ShowImages", LS, KIV_FIELD(program.showImages)},
        {p, "RemoteDefault", LS, KIV_FIELD(program.remoteDefault)},
        {p, "ProxyHost", LS, KIV_FIELD(program.proxyHost)},
        {p, "ProxyPort", LS, KIV_FIELD(program.proxyPort)},
        {p, "ShowGuide", L | O, KIV_FIELD(program.showGuide)},
        {p, "SendWithAltN", LS, KIV_FIELD(program.sendWithAltN)},
        {p, "AddressView", LS, KIV_FIELD(program.addressView)},
        {p, "UserSound", LS, KIV_FIELD(program.userSound)},
        {p, "SoundFile", LS, KIV_FIELD(program.soundFile)},
        {p, "Sort", LS, KIV_FIELD(program.sort)},
        {p, "Addresses", LS | Quoted, KIV_FIELD(program.addresses)},
        {p, "MailPath", LS, KIV_FIELD(program.mailPath)},
        {p, "AddressPath", LS, KIV_FIELD(program.addressPath)},
        {p, "ScriptPath", LS, KIV_FIELD(program.scriptPath)},
        {p, "SigPath", LS, KIV_FIELD(program.sigPath)},
        {p, "TemplatePath", LS, KIV_FIELD(program.templatePath)},
        {p, "IconPath", LS, KIV_FIELD(program.iconPath)},
        {p, "SkinPath", LS, KIV_FIELD(program.skinPath)},
        {p, "XURL", LS, KIV_FIELD(program.xUrl)},
        {p, "Opened", LS, KIV_FIELD(program.opened)},
        {p, "RemoteVisible", LS, KIV_FIELD(program.remoteVisible)},
        {p, "ErrorVisible", LS, KIV_FIELD(program.errorVisible)},
        {p, "AddressBookVisible", LS, KIV_FIELD(program.addressBookVisible)},
        {p, "ShadeCols", LS, KIV_FIELD(program.shadeCols)},
        {p, "VertShade", LS, KIV_FIELD(program.vertShade)},
        {p, "ColOrder", LS | O, KIV_FIELD(program.colOrder)},
        {p, "AddToTop", LS, KIV_FIELD(program.addToTop)},
        {p, "HorShade", LS, KIV_FIELD(program.horShade)},
        {p, "HorLines", LS, KIV_FIELD(program.horLines)},
        {p, "Grid", LS, KIV_FIELD(program.grid)},
        {p, "UserCol1", LS, KIV_FIELD(program.userCol1)},
        {p, "UserCol2", LS, KIV_FIELD(program.userCol2)},
        {p, "UserCol3", LS, KIV_FIELD(program.userCol3)},
        {p, "HeaderDivider", L, KIV_FIELD(program.headerDivider)},
        {p, "TimeSlice", L, KIV_FIELD(program.timeSlice)},
        {p, "TimeOut", LS, KIV_FIELD(program.timeOut)},
        {p, "ThreadLimit", LS, KIV_FIELD(program.threadLimit)},
        {p, "ThreadDelay", L, KIV_FIELD(program.threadDelay)},
        {p, "MailboxDelay", L, KIV_FIELD(program.mailboxDelay)},
        {p, "MessageFont", LS, KIV_FIELD(program.messageFont)},
        {p, "MessageFontSize", LS, KIV_FIELD(program.messageFontSize)},
        {p, "IndexFont", LS, KIV_FIELD(program.indexFont)},
        {p, "IndexFontSize", LS, KIV_FIELD(program.indexFontSize)},
        {p, "OpenLast", LS, KIV_FIELD(program.openLast)},
        {p, "ColourQuoted", LS, KIV_FIELD(program.colourQuoted)},
        {p, "ItalicizeQuoted", LS, KIV_FIELD(program.italicizeQuoted)},
    });
    // The five quote colours are added by a loop that sits between the two insert calls. That
    // keeps them at this place in the write order, after ItalicizeQuoted and before EmptyTrash.
    for (int i = 0; i < 5; ++i) {
        // The key is one-based and the index zero-based: i = 0 gives "ColQuote1" for colQuote[0],
        // and i = 4 gives "ColQuote5" for colQuote[4]. i is captured by value, so each lambda
        // keeps its own index after the loop moves on.
        keys.push_back({p, QStringLiteral("ColQuote%1").arg(i + 1), LS,
                        [i](Settings& s) -> SettingKey::Field { return &s.program.colQuote[i]; }});
    }
    keys.insert(keys.end(), {
        {p, "EmptyTrash", LS, KIV_FIELD(program.emptyTrash)},
        {p, "SpellCheck", LS, KIV_FIELD(program.spellCheck)},
        {p, "VirusScan", LS, KIV_FIELD(program.virusScan)},
        {p, "VirusScanner", LS, KIV_FIELD(program.virusScanner)},
        {p, "VirusParam", LS, KIV_FIELD(program.virusParam)},
        {p, "VirusExt", LS, KIV_FIELD(program.virusExt)},
        {p, "AutoBackup", O, KIV_FIELD(program.autoBackup)},
        {p, "BackupFreq", O, KIV_FIELD(program.backupFreq)},
        {p, "BackupCounter", O, KIV_FIELD(program.backupCounter)},
        {p, "BackupDir", O, KIV_FIELD(program.backupDir)},
        {p, "SpellProceed", O, KIV_FIELD(program.spellProceed)},
        {p, "AskSpell", O, KIV_FIELD(program.askSpell)},
    });
}

// Appends the "Skin" section. Every row is LS, so each colour and the skin name are read at start
// and written at shutdown.
void AddSkin(std::vector<SettingKey>& keys)
{
    const QString k = QStringLiteral("Skin");
    keys.insert(keys.end(), {
        {k, "Name", LS, KIV_FIELD(skin.name)},
        {k, "Background", LS, KIV_FIELD(skin.background)},
        {k, "Text", LS, KIV_FIELD(skin.text)},
        {k, "MsgText", LS, KIV_FIELD(skin.msgText)},
        {k, "MsgBack", LS, KIV_FIELD(skin.msgBack)},
        {k, "MsgLink", LS, KIV_FIELD(skin.msgLink)},
        {k, "Shading", LS, KIV_FIELD(skin.shading)},
        {k, "TagBack", LS, KIV_FIELD(skin.tagBack)},
        {k, "TagText", LS, KIV_FIELD(skin.tagText)},
        {k, "WindowBackground", LS, KIV_FIELD(skin.windowBackground)},
        {k, "WindowText", LS, KIV_FIELD(skin.windowText)},
        {k, "ToolbarBack", LS, KIV_FIELD(skin.toolbarBack)},
        {k, "ToolbarText", LS, KIV_FIELD(skin.toolbarText)},
        {k, "ToolbarHigh", LS, KIV_FIELD(skin.toolbarHigh)},
        {k, "SmallToolbarBack", LS, KIV_FIELD(skin.smallToolbarBack)},
    });
}

// Appends the "Position" section. ErrHeight, ErrWidth, ShowErr, IndexHeight, MbxDO and AdrDO are S
// only, so they are written but never read back. DockMain and DockSize are L only, so they are
// read but never written. ColOrder also appears under "Program", and the two rows differ only by
// section.
void AddPosition(std::vector<SettingKey>& keys)
{
    const QString p = QStringLiteral("Position");
    keys.insert(keys.end(), {
        {p, "Maximized", LS, KIV_FIELD(position.maximized)},
        {p, "MsgHeight", LS, KIV_FIELD(position.msgHeight)},
        {p, "IdxHeight", LS, KIV_FIELD(position.idxHeight)},
        {p, "MsgWidth", LS, KIV_FIELD(position.msgWidth)},
        {p, "IdxWidth", LS, KIV_FIELD(position.idxWidth)},
        {p, "ErrHeight", S, KIV_FIELD(position.errHeight)},
        {p, "ErrWidth", S, KIV_FIELD(position.errWidth)},
        {p, "ShowErr", S, KIV_FIELD(position.showErr)},
        {p, "IndexHeight", S, KIV_FIELD(position.indexHeight)},
        {p, "MsgShowFind", LS, KIV_FIELD(position.msgShowFind)},
        {p, "MbxShowTotal", LS, KIV_FIELD(position.mbxShowTotal)},
        {p, "MbxShowUnread", LS, KIV_FIELD(position.mbxShowUnread)},
        {p, "DockMain", L, KIV_FIELD(position.dockMain)},
        {p, "DockSize", L, KIV_FIELD(position.dockSize)},
        {p, "DockAlign", LS, KIV_FIELD(position.dockAlign)},
        {p, "IndexMin", LS, KIV_FIELD(position.indexMin)},
        {p, "MessageMin", LS, KIV_FIELD(position.messageMin)},
        {p, "Restore", LS, KIV_FIELD(position.restore)},
        {p, "MbxDocked", LS, KIV_FIELD(position.mbxDocked)},
        {p, "AdrDocked", LS, KIV_FIELD(position.adrDocked)},
        {p, "MbxAlign", LS, KIV_FIELD(position.mbxAlign)},
        {p, "AdrAlign", LS, KIV_FIELD(position.adrAlign)},
        {p, "MbxWidth", LS, KIV_FIELD(position.mbxWidth)},
        {p, "MbxHeight", LS, KIV_FIELD(position.mbxHeight)},
        {p, "AdrWidth", LS, KIV_FIELD(position.adrWidth)},
        {p, "AdrHeight", LS, KIV_FIELD(position.adrHeight)},
        {p, "MbxLeft", LS, KIV_FIELD(position.mbxLeft)},
        {p, "MbxTop", LS, KIV_FIELD(position.mbxTop)},
        {p, "AdrLeft", LS, KIV_FIELD(position.adrLeft)},
        {p, "AdrTop", LS, KIV_FIELD(position.adrTop)},
        {p, "MbxVisible", LS, KIV_FIELD(position.mbxVisible)},
        {p, "AdrVisible", LS, KIV_FIELD(position.adrVisible)},
        {p, "MbxDO", S, KIV_FIELD(position.mbxDO)},
        {p, "AdrDO", S, KIV_FIELD(position.adrDO)},
        {p, "Toolbar1", LS, KIV_FIELD(position.toolbar1)},
        {p, "Toolbar2", LS, KIV_FIELD(position.toolbar2)},
        {p, "StatusBar", LS, KIV_FIELD(position.statusBar)},
        {p, "ShowSig", LS, KIV_FIELD(position.showSig)},
        {p, "StyledMail", LS, KIV_FIELD(position.styledMail)},
        {p, "ColOrder", LS, KIV_FIELD(position.colOrder)},
    });
    // Unlike the quote colours and the marks, these keys are zero-based. i = 0 gives "Col0" for
    // col[0], and i = 8 gives "Col8" for col[8], nine keys in all.
    for (int i = 0; i < 9; ++i) {
        keys.push_back({p, QStringLiteral("Col%1").arg(i), LS,
                        [i](Settings& s) -> SettingKey::Field { return &s.position.col[i]; }});
    }
}

// Appends the "Marks" section: first all eight descriptions, then all eight colours, so the file
// groups them that way. "Col1" to "Col8" here do not clash with the Position section's Col keys
// because the section differs.
void AddMarks(std::vector<SettingKey>& keys)
{
    const QString k = QStringLiteral("Marks");
    for (int i = 0; i < 8; ++i) {
        // i = 0 gives "Desc1" for desc[0], and i = 7 gives "Desc8" for desc[7].
        keys.push_back({k, QStringLiteral("Desc%1").arg(i + 1), LS,
                        [i](Settings& s) -> SettingKey::Field { return &s.marks.desc[i]; }});
    }
    for (int i = 0; i < 8; ++i) {
        // The same one-based naming as the descriptions: "Col1" maps to col[0], and "Col8" maps to
        // col[7].
        keys.push_back({k, QStringLiteral("Col%1").arg(i + 1), LS,
                        [i](Settings& s) -> SettingKey::Field { return &s.marks.col[i]; }});
    }
}

// Appends the "Message" section. Every row is O, so LoadIni and SaveIni pass it by, and only the
// options window writes it. QuoteChar also carries kQuoted.
void AddMessage(std::vector<SettingKey>& keys)
{
    const QString m = QStringLiteral("Message");
    keys.insert(keys.end(), {
        {m, "QuoteReplies", O, KIV_FIELD(message.quoteReplies)},
        {m, "UseQuoteChar", O, KIV_FIELD(message.useQuoteChar)},
        {m, "QuoteChar", O | Quoted, KIV_FIELD(message.quoteChar)},
        {m, "QuoteSel", O, KIV_FIELD(message.quoteSel)},
        {m, "QuoteWrap", O, KIV_FIELD(message.quoteWrap)},
        {m, "WrapAt", O, KIV_FIELD(message.wrapAt)},
        {m, "WrapAll", O, KIV_FIELD(message.wrapAll)},
        {m, "WrapAllAt", O, KIV_FIELD(message.wrapAllAt)},
        {m, "WideCaret", O, KIV_FIELD(message.wideCaret)},
        {m, "Spell", O, KIV_FIELD(message.spell)},
        {m, "UseReplyHeader", O, KIV_FIELD(message.useReplyHeader)},
        {m, "ReplyHeader", O, KIV_FIELD(message.replyHeader)},
        {m, "UseForwardHeader", O, KIV_FIELD(message.useForwardHeader)},
        {m, "ForwardHeader", O, KIV_FIELD(message.forwardHeader)},
        {m, "UseBounceHeader", O, KIV_FIELD(message.useBounceHeader)},
        {m, "BounceHeader", O, KIV_FIELD(message.bounceHeader)},
        {m, "UseFooterR", O, KIV_FIELD(message.useFooterR)},
        {m, "UseFooterF", O, KIV_FIELD(message.useFooterF)},
        {m, "UseFooterB", O, KIV_FIELD(message.useFooterB)},
        {m, "FooterL", O, KIV_FIELD(message.footerL)},
        {m, "CursorBelow", O, KIV_FIELD(message.cursorBelow)},
    });
}

// Appends the "Defaults" section, whose rows are all O: only the options window writes these.
void AddDefaults(std::vector<SettingKey>& keys)
{
    const QString d = QStringLiteral("Defaults");
    keys.insert(keys.end(), {
        {d, "BackColour", O, KIV_FIELD(defaults.backColour)},
        {d, "MainColour", O, KIV_FIELD(defaults.mainColour)},
        {d, "SigColour", O, KIV_FIELD(defaults.sigColour)},
        {d, "FontBody", O, KIV_FIELD(defaults.fontBody)},
        {d, "FontSig", O, KIV_FIELD(defaults.fontSig)},
        {d, "BackCol", O, KIV_FIELD(defaults.backCol)},
        {d, "MainCol", O, KIV_FIELD(defaults.mainCol)},
        {d, "SigCol", O, KIV_FIELD(defaults.sigCol)},
        {d, "MainFont", O, KIV_FIELD(defaults.mainFont)},
        {d, "SigFont", O, KIV_FIELD(defaults.sigFont)},
        {d, "MainStyle", O, KIV_FIELD(defaults.mainStyle)},
        {d, "SigStyle", O, KIV_FIELD(defaults.sigStyle)},
        {d, "MainSize", O, KIV_FIELD(defaults.mainSize)},
        {d, "SigSize", O, KIV_FIELD(defaults.sigSize)},
        {d, "DefSig", O, KIV_FIELD(defaults.defSig)},
        {d, "SigLast", O, KIV_FIELD(defaults.sigLast)},
        {d, "DefSigOn", O, KIV_FIELD(defaults.defSigOn)},
        {d, "DefFormat", O, KIV_FIELD(defaults.defFormat)},
        {d, "Format", O, KIV_FIELD(defaults.format)},
        {d, "FormatLast", O, KIV_FIELD(defaults.formatLast)},
    });
}

// Appends the "DragAndDrop" section, whose rows are likewise all O.
void AddDragAndDrop(std::vector<SettingKey>& keys)
{
    const QString d = QStringLiteral("DragAndDrop");
    keys.insert(keys.end(), {
        {d, "AutoScript", O, KIV_FIELD(dragAndDrop.autoScript)},
        {d, "AutoCopy", O, KIV_FIELD(dragAndDrop.autoCopy)},
        {d, "AutoIn", O, KIV_FIELD(dragAndDrop.autoIn)},
        {d, "AutoOut", O, KIV_FIELD(dragAndDrop.autoOut)},
        {d, "Forward", O, KIV_FIELD(dragAndDrop.forward)},
    });
}

// Script lists, buttons and the script window are read and written where they are used.
void AddScripts(std::vector<SettingKey>& keys)
{
    // Every row in this section has flags 0, so none of the flagged paths read or write it. The
    // row still maps the key to its member.
    const QString k = QStringLiteral("Scripts");
    keys.insert(keys.end(), {
        {k, "Incoming", 0, KIV_FIELD(scripts.incoming)},
        {k, "Outgoing", 0, KIV_FIELD(scripts.outgoing)},
    });
    // Buttons are numbered 1 to 9, then 0 for the tenth.
    for (int i = 0; i < 10; ++i) {
        // For i = 0 to 8 this gives 1 to 9, and for i = 9 it gives 10 % 10 = 0. So "Button0Script"
        // maps to buttonScript[9].
        const int number = (i + 1) % 10;
        // The Script and Desc rows are pushed in pairs, so each button's two keys sit next to each
        // other in the table.
        keys.push_back({k, QStringLiteral("Button%1Script").arg(number), 0,
                        [i](Settings& s) -> SettingKey::Field { return &s.scripts.buttonScript[i]; }});
        keys.push_back({k, QStringLiteral("Button%1Desc").arg(number), 0,
                        [i](Settings& s) -> SettingKey::Field { return &s.scripts.buttonDesc[i]; }});
    }
    // The script window's geometry comes after the ten button pairs.
    keys.insert(keys.end(), {
        {k, "Left", 0, KIV_FIELD(scripts.left)},
        {k, "Top", 0, KIV_FIELD(scripts.top)},
        {k, "Width", 0, KIV_FIELD(scripts.width)},
        {k, "Height", 0, KIV_FIELD(scripts.height)},
    });
}

#undef KIV_FIELD

// Calls the Add functions in this order, so the table runs from "Mail" first to "Scripts" last,
// and rows within a section keep the order their Add function gives them.
std::vector<SettingKey> BuildKeys()
{
    std::vector<SettingKey> keys;
    // Every Add function has the same signature, so the braced list holds plain function pointers
    // and auto deduces that pointer type.
    for (auto add : {AddMail, AddProgram, AddSkin, AddPosition, AddMarks, AddMessage, AddDefaults, AddDragAndDrop,
                     AddScripts})
        add(keys);
    return keys;
}

}  // namespace

// Returns a reference to one vector that lives to the end of the program, so callers may keep the
// reference and the rows' lambdas.
const std::vector<SettingKey>& SettingKeys()
{
    // A function-local static is built on the first call only, and C++ makes that first build
    // happen once even under concurrent calls. Every later call returns the same vector.
    static const std::vector<SettingKey> keys = BuildKeys();
    return keys;
}

}  // namespace kiv
