#pragma once

#include <QString>
#include <array>

namespace kiv {

class IniFile;

// The version text written as `Version`, and the mailer name written as `XMailer` and used in
// outgoing mail: "KivMail " + version + "." + build number.
QString VersionText();
QString MailerName();

// Every program-wide setting of kivmail.ini, one member per key, initialised to the key's
// default. The sections mirror the file. Which keys LoadIni reads and SaveIni writes is
// decided by the key table in settings.cpp, not here.
struct Settings {
    struct Mail {
        QString smtp;
        QString attachPath = QStringLiteral("Attach\\");
        bool fullHeaders = false;
        bool fastRead = false;
        bool single = true;
        bool sendOnCheck = false;
        bool viewAttach = true;
        bool autoDial = false;
        bool autoHangup = false;
        bool queryAttach = true;
        bool queryDelAttach = false;
        bool overwriteAttach = false;
        QString overwriteExt;
        bool autoCheck = false;
        int autoCheckTime = 5;  // minutes; 0 or less means no automatic checks
        QString ras;
        QString dialUpPass;   // in the clear here, scrambled in the file
        QString privacyPass;  // a password verifier, never the password
        QString defaultAccount;
        bool headers = true;
        bool operator==(const Mail&) const = default;
    } mail;

    struct Program {
        bool passStart = false;
        bool passOptions = false;
        bool passAccounts = false;
        bool passRemote = false;
        bool hideForm = false;
        bool minToTray = false;
        bool errorsToFront = true;
        bool errorsWhileOnline = false;
        int dateFormat = 1;
        bool showHints = true;
        bool showInLine = true;
        bool privacy = false;
        QString currentAddress = QStringLiteral("address.ini");
        int lookup = 7;
        bool showToolbar = true;
        bool showPreview = true;
        bool onLine = true;
        bool showImages = true;
        QString remoteDefault;
        QString proxyHost;
        int proxyPort = 80;
        bool showGuide = true;
        bool sendWithAltN = true;
        int addressView = 1;
        bool userSound = false;
        QString soundFile;
        int sort = 2;
        QString addresses = QStringLiteral("Address");
        QString mailPath = QStringLiteral("Mail\\");
        QString addressPath = QStringLiteral("Address\\");
        QString scriptPath = QStringLiteral("Scripts\\");
        QString sigPath = QStringLiteral("Signatures\\");
        QString templatePath = QStringLiteral("Templates\\");
        QString iconPath = QStringLiteral("Icons\\");
        QString skinPath = QStringLiteral("Skins\\");
        QString xUrl = QStringLiteral("https://kivmail.org/");
        QString opened = QStringLiteral("In");
        bool remoteVisible = false;
        bool errorVisible = false;
        bool addressBookVisible = false;
        bool shadeCols = true;
        int vertShade = 38;
        QString colOrder = QStringLiteral("125346");
        bool addToTop = true;
        bool horShade = false;
        int horLines = 3;
        bool grid = false;
        QString userCol1;
        QString userCol2;
        QString userCol3;
        QString headerDivider = QStringLiteral("<br>");
        bool timeSlice = false;
        int timeOut = 60;
        int threadLimit = 3;
        int threadDelay = 0;
        int mailboxDelay = 150;
        QString messageFont = QStringLiteral("Arial");
        int messageFontSize = 10;
        QString indexFont = QStringLiteral("MS Sans Serif");
        int indexFontSize = 8;
        bool openLast = true;
        bool colourQuoted = true;
        bool italicizeQuoted = false;
        std::array<int, 5> colQuote{0x800000, 128, 0x800080, 0xff0000, 255};
        bool emptyTrash = false;
        bool spellCheck = false;
        bool virusScan = false;
        QString virusScanner;
        QString virusParam;
        QString virusExt = QStringLiteral("EXE COM OCX DLL BAT");
        bool autoBackup = false;
        QString backupFreq = QStringLiteral("5");
        QString backupCounter = QStringLiteral("5");
        QString backupDir;
        bool spellProceed = true;
        bool askSpell = true;
        bool operator==(const Program&) const = default;
    } program;

    // Colours are in the 0x00BBGGRR encoding. A named skin brings its own colours.
    struct Skin {
        QString name;
        int background = 0xffffff;
        int text = 0x000000;
        int msgText = 0x000000;
        int msgBack = 0xffffff;
        int msgLink = 0xff0000;
        int shading = 0xf4ece4;
        int tagBack = 0xe0e0e0;
        int tagText = 0x000000;
        int windowBackground = 0xf0f0f0;
        int windowText = 0x000000;
        int toolbarBack = 0xf0f0f0;
        int toolbarText = 0x000000;
        int toolbarHigh = 0x800000;
        int smallToolbarBack = 0xf0f0f0;
        bool operator==(const Skin&) const = default;
    } skin;

    struct Position {
        bool maximized = false;
        int msgHeight = 200;
        int idxHeight = 200;
        int msgWidth = 540;
        int idxWidth = 540;
        int errHeight = 300;  // written only: the activity log window's last size and visibility
        int errWidth = 500;
        bool showErr = false;
        int indexHeight = 200;  // written only
        bool msgShowFind = false;
        bool mbxShowTotal = false;
        bool mbxShowUnread = false;
        int dockMain = 0;  // read only; 0 lets the window pick a third of the message dock height
        int dockSize = 0;  // read only; 0 lets the window pick half of the left dock height
        int dockAlign = 0;
        bool indexMin = false;
        bool messageMin = false;
        int restore = 150;
        QString mbxDocked = QStringLiteral("DL");
        QString adrDocked = QStringLiteral("DL");
        int mbxAlign = 0;
        int adrAlign = 2;
        int mbxWidth = 115;
        int mbxHeight = 214;
        int adrWidth = 115;
        int adrHeight = 214;
        int mbxLeft = 0;
        int mbxTop = 0;
        int adrLeft = 0;
        int adrTop = 0;
        bool mbxVisible = true;
        bool adrVisible = true;
        int mbxDO = 0;  // written only: dock orientations
        int adrDO = 0;
        bool toolbar1 = true;
        bool toolbar2 = true;
        bool statusBar = true;
        bool showSig = true;
        bool styledMail = false;
        QString colOrder = QStringLiteral("123456");
        // Message list widths by column digit 1 to 9: Subject, From, Date, Size, To, Priority,
        // Custom 1 to 3.
        std::array<int, 9> col{200, 150, 120, 60, 150, 50, 100, 100, 100};
        bool operator==(const Position&) const = default;
    } position;

    struct Marks {
        std::array<QString, 8> desc{QStringLiteral("Reply"),
                                    QStringLiteral("Follow up"),
                                    QStringLiteral("Trash later"),
                                    QStringLiteral("File away"),
                                    QStringLiteral("Customize this marking"),
                                    QStringLiteral("Customize this marking"),
                                    QStringLiteral("Customize this marking"),
                                    QStringLiteral("Customize this marking")};
        std::array<int, 8> col{6974207, 7646443, 12750168, 15329718, 10152346, 8179111, 15181247, 16551313};
        bool operator==(const Marks&) const = default;
    } marks;

    struct Message {
        bool quoteReplies = true;
        bool useQuoteChar = true;
        QString quoteChar = QStringLiteral(">");
        bool quoteSel = true;
        bool quoteWrap = true;
        int wrapAt = 70;
        bool wrapAll = true;
        int wrapAllAt = 70;
        bool wideCaret = false;
        bool spell = true;
        bool useReplyHeader = true;
        QString replyHeader;
        bool useForwardHeader = true;
        QString forwardHeader;
        bool useBounceHeader = false;
        QString bounceHeader;
        bool useFooterR = false;
        bool useFooterF = false;
        bool useFooterB = false;
        QString footerL;
        bool cursorBelow = true;
        bool operator==(const Message&) const = default;
    } message;

    struct Defaults {
        bool backColour = false;
        bool mainColour = false;
        bool sigColour = false;
        bool fontBody = false;
        bool fontSig = false;
        int backCol = 0xffffff;
        int mainCol = 0;
        int sigCol = 0;
        QString mainFont = QStringLiteral("Arial");
        QString sigFont = QStringLiteral("Arial");
        int mainStyle = 0;  // 1 bold, 2 italic, 4 underline
        int sigStyle = 0;
        int mainSize = 2;
        int sigSize = 2;
        bool defSig = true;
        bool sigLast = true;
        bool defSigOn = true;
        bool defFormat = true;
        int format = 1;
        int formatLast = 0;
        bool operator==(const Defaults&) const = default;
    } defaults;

    struct DragAndDrop {
        bool autoScript = true;
        bool autoCopy = false;
        bool autoIn = true;
        bool autoOut = false;
        bool forward = true;
        bool operator==(const DragAndDrop&) const = default;
    } dragAndDrop;

    struct Scripts {
        QString incoming;  // comma text of script file names
        QString outgoing;
        std::array<QString, 10> buttonScript;  // Button1Script .. Button9Script, Button0Script
        std::array<QString, 10> buttonDesc;
        int left = 0;
        int top = 0;
        int width = 540;
        int height = 400;
        bool operator==(const Scripts&) const = default;
    } scripts;

    // Not stored: set while the program works on backed-up mailboxes, so that the backup's
    // mail folder is not saved as `MailPath`.
    bool keepMailPath = false;

    bool operator==(const Settings&) const = default;
};

// What the main window reads at start: the keys it loads, with their limits applied. A legacy
// scrambled privacy password becomes a verifier here; SaveIni then stores the verifier.
Settings LoadIni(const IniFile& ini);

// Writes the keys the main window owns, with `Version` and `XMailer`, and leaves everything
// else in `ini` as it is.
void SaveIni(IniFile& ini, const Settings& settings);

// Every key of the table, for readers that need keys the main window does not load (the
// options window, the composer, reply and forward) at the moment of use.
Settings ReadAllSettings(const IniFile& ini);

// Writes the keys the options window edits.
void SaveOptionKeys(IniFile& ini, const Settings& settings);

// The file itself: a missing file gives the defaults; saving keeps unknown content and
// creates the file readable by its owner only.
Settings LoadIniFile(const QString& path);
bool SaveIniFile(const QString& path, const Settings& settings, QString* error = nullptr);

// The automatic check interval in milliseconds, or 0 when there are no automatic checks.
// Large minute counts are held at the largest interval a timer takes.
int AutoCheckIntervalMs(int minutes);

}  // namespace kiv
