#pragma once

#include "compose/address_parsing.h"
#include "compose/compose_actions.h"
#include "compose/compose_fields.h"
#include "compose/placeholders.h"
#include "compose/spell_gate.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

namespace kiv {

// The settings a composer reads when it opens ([Message], [Program], [Position], [Defaults]).
struct ComposerSettings {
    bool wrapAll = true;  // the editor wraps at wrapAllAt columns
    int wrapAllAt = 70;
    bool underlineMisspelled = true;  // "Spell"
    SpellGateSettings spell;
    QString spellLanguage = QStringLiteral("en_US");
    bool sendWithAltN = true;  // "Se&nd" rather than "&Send"
    bool showSignature = true;
    bool styled = false;  // new messages start styled
    QFont bodyFont;
    QColor bodyColour = Qt::black;
    QFont signatureFont;
    QColor signatureColour = Qt::black;
    QString signaturesFolder;
    QString templatesFolder;
    QString programFolder;   // "%file%:" names of files here are written without the folder
    QString defaultAccount;  // selected when nothing else chooses an account
};

// What a composer asks of the program around it: accounts, address books, storing in Out
// and Draft, the immediate send, and the main window's status and log. The program's
// composers share one host; tests give a fake.
class ComposerHost {
public:
    virtual ~ComposerHost() = default;

    virtual ComposerSettings Settings() const = 0;
    virtual QStringList AccountNames() const = 0;
    virtual std::optional<Account> FindAccount(const QString& name) const = 0;
    virtual NicknameSeam Nicknames() const = 0;
    virtual PlaceholderContext Placeholders() const = 0;

    // Queue in Out or store in Draft.
    virtual ComposeOutcome Store(const ComposeFields& fields, StoreKind kind) = 0;
    // Prepares the message and hands it to a send worker owned by `owner`, going online with
    // the sending animation; `finished` gets whether the send failed. When the outcome is not
    // ok nothing was started.
    virtual ComposeOutcome SendNow(const ComposeFields& fields, QObject* owner,
                                   std::function<void(bool failed)> finished) = 0;
    // The end of an immediate send: hang up, the offline look, the animation stopped, and
    // after a failure the log page (in front when ErrorsToFront).
    virtual void SendEnded(bool failed) = 0;

    virtual void SetStatusText(const QString& text) = 0;
    // "Do not ask again" after a cancelled spell check: AskSpell and SpellProceed are kept.
    virtual void SaveSpellSettings(const SpellGateSettings& settings) = 0;
    // The templates folder changed: every template menu is rebuilt.
    virtual void TemplatesChanged() = 0;
    virtual void OpenFolder(const QString& folder) = 0;
};

}  // namespace kiv
