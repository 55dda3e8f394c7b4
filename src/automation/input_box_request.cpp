/*
 * Turns a script's input-box prompt into what the input window shows. List markers are searched
 * for in the prompt and stripped. The entries then come from the mailbox tree, the account
 * sections of the accounts file, a fixed header list, Yes/No, or the pieces of the default text.
 */
#include "automation/input_box_request.h"
#include "common/ini_file.h"
#include "store/mailbox_tree.h"

#include <array>

namespace kiv {

namespace {

enum class EntryList { None, Mailboxes, Bool, Accounts, Headers, Var };

struct Marker {
    const char* text;
    EntryList list;
};

constexpr std::array kMarkers{
    Marker{"%mailboxes%", EntryList::Mailboxes}, Marker{"%bool%", EntryList::Bool},
    Marker{"%accounts%", EntryList::Accounts},   Marker{"%headers%", EntryList::Headers},
    Marker{"%var%", EntryList::Var},
};

// For Var, empty pieces are dropped: "a||b" gives "a" and "b".
QStringList Entries(EntryList list, const QString& defaultText, const ScriptEnvironment& environment)
{
    switch (list) {
    case EntryList::None: return {};
    case EntryList::Mailboxes: return MailboxTree::ListMailboxNames(environment.mailFolder);
    case EntryList::Bool: return {QStringLiteral("Yes"), QStringLiteral("No")};
    case EntryList::Accounts: return IniFile::Load(environment.accountsFile).Sections();
    case EntryList::Headers: return HeaderNames();
    case EntryList::Var: return defaultText.split(u'|', Qt::SkipEmptyParts);
    }
    return {};
}

}  // namespace

QStringList HeaderNames()
{
    return {QStringLiteral("From"),         QStringLiteral("To"),           QStringLiteral("Cc"),
            QStringLiteral("Subject"),      QStringLiteral("Date"),         QStringLiteral("Reply-To"),
            QStringLiteral("X-Mailer"),     QStringLiteral("Message-Id"),   QStringLiteral("Return-Path"),
            QStringLiteral("Content-Type"), QStringLiteral("X-UIDL"),       QStringLiteral("X-Envelope-To"),
            QStringLiteral("Status"),       QStringLiteral("Organization"), QStringLiteral("X-Account")};
}

InputBoxRequest PrepareInputBox(const QString& prompt, const QString& defaultText, const ScriptEnvironment& environment)
{
    InputBoxRequest request{prompt, {}, defaultText, -1};
    EntryList list = EntryList::None;
    // Every marker is tried in the order of kMarkers and a later hit overwrites `list`, so "%bool%
    // %var%" picks Var; matching ignores case.
    for (const Marker& marker : kMarkers) {
        const QLatin1String text(marker.text);
        const qsizetype at = request.prompt.indexOf(text, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        request.prompt.remove(at, text.size());
        list = marker.list;
    }
    request.entries = Entries(list, defaultText, environment);
    // Only for Var do the box text and the selection follow the first entry; the other lists keep
    // the default text and no selection.
    if (list == EntryList::Var) {
        request.selected = request.entries.isEmpty() ? -1 : 0;
        request.text = request.entries.value(0);
    }
    return request;
}

}  // namespace kiv
