/*
 * Builds the program's quick guide page as one HTML string from the fixed section table, or takes
 * the program folder's KivGuide.html in its place, and copies the page's pictures out of the Qt
 * resources into the icon folder. Each section becomes a table whose icon and bracketed phrases
 * turn into "kivmcommand:" links written with the bare command and no page token, and the sections
 * alternate between two layouts. GuideIconNames lists the pictures the built-in page refers to, so
 * it and BuiltInQuickGuide must change together.
 */
#include "view/quick_guide.h"

#include "common/atomic_file.h"
#include "common/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kiv {
namespace {

// Looked for in the program folder by QuickGuideHtml; when present it replaces the whole built-in
// page.
const QString kGuideFile = QStringLiteral("KivGuide.html");
// Qt resource prefix that InstallGuideIcons reads each picture from, under the same name it is
// written to.
const QString kResourceFolder = QStringLiteral(":/guide_icons/");
// Used both in each link's inline style and in the body's link, vlink and alink attributes.
const QString kLinkColour = QStringLiteral("#FF9900");
const QString kBandColour = QStringLiteral("#00007D");

// One section: its title, the number of its icon, the command of the icon, and its text,
// where "[words|command]" becomes a link.
struct GuideSection {
    const char* title;
    int icon;
    const char* iconCommand;
    const char* text;
};

// The order is the page order: the first entry is drawn as a band, the second as a box, and so on.
// The icon numbers 1 to 8 each occur once, matching the loop in GuideIconNames.
const GuideSection kSections[] = {
    {"Help", 1, "menu/help",
     "Press F1 at any time to open the [help|menu/help], and Ctrl+F1 to come back to this page."},
    {"Configuration", 6, "accounts",
     "Start by setting up your [e-mail accounts|accounts]. If you connect by modem, look at the "
     "[dial-up options|options/program] too."},
    {"Write Messages", 2, "menu/newmessage",
     "Write a [new message|menu/newmessage], keep it in Out for later, then [send|menu/sendqueued] "
     "everything that waits there at once."},
    {"Organize", 4, "menu/newfolder",
     "Sort your mail into [mailboxes|menu/newmailbox] and group those in [folders|menu/newfolder]."},
    {"Customize", 3, "options/settings",
     "Make KivMail your [default mailer|options/settings]. Do you prefer other colours? "
     "[Change them|options/colors] as you like."},
    {"Check Messages", 7, "menu/checkmail",
     "[Check your mail|menu/checkmail] now, or first [view|menu/viewserver] the messages that wait "
     "on the server."},
    {"Security", 5, "options/privacy",
     "Guard the program with a [privacy password|options/privacy], give a mailbox a "
     "[password|menu/mailboxproperties] of its own, and hide the message pane behind the "
     "[privacy sheet|menu/privacy]."},
    {"Automate", 8, "options/automation",
     "Let [automation|options/automation] check and back up for you, and let "
     "[message assistants|menu/scripts] sort, answer and file your mail."},
};

QString Link(const QString& command, const QString& content)
{
    // The three-argument arg fills %1, %2 and %3 in one pass, so a "%" inside the command or
    // content is not taken as a further marker; neither is HTML-escaped, and content may itself be
    // markup such as an Image.
    return QStringLiteral("<a href=\"kivmcommand:%1\" style=\"color:%2\">%3</a>").arg(command, kLinkColour, content);
}

QString IconName(int number)
{
    // Zero-padded to two digits: icon 6 gives "guide_icons_r06_c2.gif".
    return QStringLiteral("guide_icons_r%1_c2.gif").arg(number, 2, 10, QLatin1Char('0'));
}

QString Image(const QString& name, int width, int height, int border)
{
    return QStringLiteral("<img src=\"file:///icons/%1\" width=\"%2\" height=\"%3\" border=\"%4\">")
        .arg(name)
        .arg(width)
        .arg(height)
        .arg(border);
}

// The text with each "[words|command]" made a link.
QString LinkedText(const QString& text)
{
    QString html;
    qsizetype at = 0;
    while (at < text.size()) {
        // A missing "[" makes open -1, and the later searches may still find something from there;
        // only the combined test below decides, so any one missing mark ends the loop.
        const qsizetype open = text.indexOf(u'[', at);
        const qsizetype bar = text.indexOf(u'|', open);
        const qsizetype close = text.indexOf(u']', bar);
        // No further complete "[words|command]": the rest is copied as it is. Text without marks
        // comes back unchanged, and empty text gives an empty string since the loop never runs.
        if (open < 0 || bar < 0 || close < 0) {
            html += text.sliced(at);
            break;
        }
        // Between "|" and "]" is the command, between "[" and "|" the words: "[help|menu/help]"
        // becomes a link running "menu/help" that shows "help".
        html += text.sliced(at, open - at) + Link(text.sliced(bar + 1, close - bar - 1), text.sliced(open + 1, bar - open - 1));
        // The next search starts after the "]", past the link just made.
        at = close + 1;
    }
    return html;
}

QString IconCell(const GuideSection& section)
{
    // The icon, 90 by 63 with a 1-pixel border, is itself a link to the section's iconCommand.
    return QStringLiteral("<td width=\"96\" align=\"center\" valign=\"middle\">%1</td>")
        .arg(Link(QLatin1String(section.iconCommand), Image(IconName(section.icon), 90, 63, 1)));
}

QString TextCell(const GuideSection& section, const QString& colour)
{
    // Bold title above the linked text, both in the given colour: white on the band, black in the
    // box.
    return QStringLiteral("<td valign=\"middle\"><font color=\"%1\"><b>%2</b><br>%3</font></td>")
        .arg(colour, QLatin1String(section.title), LinkedText(QLatin1String(section.text)));
}

// Sections alternate between a dark blue band with the icon on the left and a black-bordered
// box with the icon on the right.
QString Section(const GuideSection& section, bool band)
{
    // Band: dark blue background with the icon first; box: black 1-pixel border with the text
    // first and the icon last.
    if (band) {
        return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"6\" bgcolor=\"%1\"><tr>%2%3"
                              "</tr></table>")
            .arg(kBandColour, IconCell(section), TextCell(section, QStringLiteral("#FFFFFF")));
    }
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"6\" border=\"1\" "
                          "style=\"border-color:#000000; border-style:solid\"><tr>%1%2</tr></table>")
        .arg(TextCell(section, QStringLiteral("#000000")), IconCell(section));
}

}  // namespace

QString BuiltInQuickGuide()
{
    // The one %1 marker appears in all three link attributes, and arg fills every occurrence with
    // the same colour.
    QString html = QStringLiteral(
                       "<html><head><title>KivMail Quick Guide</title></head>"
                       "<body bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"%1\" vlink=\"%1\" alink=\"%1\">")
                       .arg(kLinkColour);
    html += QStringLiteral("<p>%1</p>").arg(Image(QStringLiteral("guide_header_icon.gif"), 480, 64, 0));
    html += QStringLiteral("<p>Welcome to KivMail. This page takes you to the places you will need first: "
                           "each picture and each coloured word below is a link that runs the command it names.</p>");
    html += QStringLiteral("<p><b>%1</b></p>")
                .arg(Link(QStringLiteral("perform/hideguideonstartup"), QStringLiteral("(Click here to hide on start-up)")));
    // Starts true so the first section, Help, is a band; it flips after each section, so the 1st,
    // 3rd, 5th and 7th are bands.
    bool band = true;
    for (const GuideSection& section : kSections) {
        html += Section(section, band);
        // An 8-pixel-high spacer picture separates the sections.
        html += QStringLiteral("<p>%1</p>").arg(Image(QStringLiteral("spacer.gif"), 1, 8, 0));
        band = !band;
    }
    html += QStringLiteral("<p><font size=\"-1\">To show this page again, choose Quick Guide in the Help menu. %1</font></p>")
                .arg(Link(QStringLiteral("perform/showguideonstartup"), QStringLiteral("Show it at every start.")));
    html += QStringLiteral("</body></html>");
    return html;
}

QString QuickGuideHtml(const QString& programFolder)
{
    // Only whether the file exists decides: an existing but empty KivGuide.html gives an empty
    // page, not the built-in one.
    const TextFileRead own = ReadTextFile(QDir(programFolder).filePath(kGuideFile));
    return own.exists ? own.text : BuiltInQuickGuide();
}

QStringList GuideIconNames()
{
    // The header and spacer plus the eight section icons, the same names Image is given in
    // BuiltInQuickGuide.
    QStringList names{QStringLiteral("guide_header_icon.gif"), QStringLiteral("spacer.gif")};
    for (int number = 1; number <= 8; ++number)
        names.append(IconName(number));
    return names;
}

bool InstallGuideIcons(const QString& iconFolder)
{
    // Starts true and is only and-ed, so one failed picture makes the result false.
    bool written = true;
    for (const QString& name : GuideIconNames()) {
        const QString target = QDir(iconFolder).filePath(name);
        // A picture already in the folder is kept and counts as done.
        if (QFileInfo::exists(target))
            continue;
        QFile picture(kResourceFolder + name);
        // The open and the write come before "&& written", so an earlier failure does not skip the
        // pictures after it; a resource that cannot be opened is not written.
        written = picture.open(QIODevice::ReadOnly) && WriteFileAtomically(target, picture.readAll()) && written;
    }
    return written;
}

}  // namespace kiv
