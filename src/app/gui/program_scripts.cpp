/*
 * Owns the script host, the engine, the assistant actions and the assistants, and hands the rest
 * of the program callbacks into them for incoming checks, outgoing sends, the command line and
 * selected messages. Each entry point goes through Ready, which refreshes the engine's folders
 * from the settings unless a script is running. Syntax errors in scripts the user starts are shown
 * in the main window.
 */
#include "app/gui/program_scripts.h"

#include "app/gui/main_window.h"
#include "app/settings.h"
#include "app/start_up.h"
#include "automation/script_lists.h"
#include "automation/selected_messages.h"
#include "mime/convert_incoming.h"

namespace kiv {

// Members are built in their declaration order, each from the one before: the engine on the host,
// the actions on the engine, the assistants on the actions. Reordering the fields in the header
// would hand a part a reference to one not yet built.
ProgramScripts::ProgramScripts(TFrmMain& window, StartUp& startUp, std::unique_ptr<ScriptHost> host,
                               std::function<void(const QString& html)> log)
    : QObject(&window), window_(window), startUp_(startUp), host_(std::move(host)),
      engine_(std::make_unique<ScriptEngine>(*host_, Environment())),
      actions_(std::make_unique<ProgramAssistantActions>(
          window.store(), *engine_,
          [log = std::move(log)](const QString& text) { log(QStringLiteral("<li>") + text.toHtmlEscaped()); })),
      assistants_(std::make_unique<ProgramAssistants>(startUp.paths().root + QStringLiteral("filters.ini"),
                                                      MailerName(), *actions_))
{
    window_.SetScriptRunner([this](const QString& name) { RunFromCommandLine(name); });
}

// The unique_ptrs are destroyed in reverse order, so the assistants go before the actions, engine
// and host they use.
ProgramScripts::~ProgramScripts() = default;

ScriptEnvironment ProgramScripts::Environment() const
{
    const AppPaths& paths = startUp_.paths();
    ScriptEnvironment environment;
    environment.mailFolder = paths.mail;
    // Built afresh on each call, so a changed attachment path counts at the next run.
    environment.attachFolder = AttachFolderFor(startUp_.settings().mail.attachPath, paths.root);
    environment.addressFolder = paths.address;
    environment.scriptFolder = paths.scripts;
    environment.sigFolder = paths.signatures;
    environment.appFolder = paths.root;
    environment.tempFolder = paths.temp;
    environment.settingsFile = paths.settingsFile();
    environment.accountsFile = paths.accountsFile();
    environment.store = &window_.store();
    return environment;
}

QStringList ProgramScripts::IncomingScripts() const
{
    return ReadScriptList(startUp_.paths().settingsFile(), QStringLiteral("Incoming"));
}

ScriptEngine& ProgramScripts::Ready()
{
    // A running script keeps the folders it started with.
    if (!engine_->running())
        engine_->SetEnvironment(Environment());
    return *engine_;
}

bool ProgramScripts::FilterMessage(TmsMessage& message, bool incoming, const QString& account)
{
    // Called only to refresh the engine; its return value is not needed, and the assistants'
    // actions run on this same engine.
    Ready();
    return assistants_->FilterMessage(message, incoming, account);
}

void ProgramScripts::RunIncoming(const QString& name, TmsMessage& message, bool incoming)
{
    Ready().RunOnMessage(name, message, incoming);
}

OutgoingHooks ProgramScripts::Hooks()
{
    OutgoingHooks hooks;
    hooks.filterMessage = [this](TmsMessage& message, const QString& account) {
        return FilterMessage(message, false, account);
    };
    hooks.scriptRunning = [this] { return ScriptRunning(); };
    hooks.runOnMessage = [this](TmsMessage& message) {
        // The Outgoing list is read from the settings file again for each message.
        RunScriptList(Ready(), ReadScriptList(startUp_.paths().settingsFile(), QStringLiteral("Outgoing")), message,
                      false);
    };
    return hooks;
}

void ProgramScripts::RunFromCommandLine(const QString& name)
{
    ShowingSyntaxErrors([&] {
        TmsMessage message;
        Ready().RunOnMessage(name, message, false);
    });
}

void ProgramScripts::RunOnSelected(const QString& name, const QList<int>& rows)
{
    ShowingSyntaxErrors([&] { RunOnSelectedMessages(Ready(), name, rows); });
}

void ProgramScripts::ShowingSyntaxErrors(const std::function<void()>& run)
{
    try {
        run();
    } catch (const ScriptSyntaxError& error) {
        window_.ShowError(error.text());
    }
}

}  // namespace kiv
