/*
 * Starts the mail program: parses the arguments, creates the data root, and either passes the
 * command line to a copy already running on that root or becomes the running copy. The running
 * copy wires the main window, start-up controller and program parts to one another and enters the
 * event loop only if start-up succeeds. Exit code 2 means bad arguments and 1 a failed start.
 */
#include "app/command_line.h"
#include "app/debug_trace.h"
#include "app/gui/main_window.h"
#include "app/gui/program_parts.h"
#include "app/start_up.h"
#include "platform/default_mail_program_xdg.h"
#include "platform/gui/desktop_services.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication::setApplicationName(QStringLiteral("KivMail"));
    QApplication app(argc, argv);
    // Hiding or closing the last window must not end the event loop.
    app.setQuitOnLastWindowClosed(false);

    const kiv::CommandLine line = kiv::ParseCommandLine(app.arguments().mid(1));
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "kivmail: %s\n", qPrintable(line.error));
        return 2;
    }
    QDir().mkpath(line.dataRoot);

    // A copy already running on this data root takes over the command line.
    kiv::SingleInstance instance(line.dataRoot);
    const kiv::SingleInstance::Role role = instance.Claim(kiv::HandOverText(line.params));
    if (role == kiv::SingleInstance::Role::HandedOver)
        return 0;
    if (role == kiv::SingleInstance::Role::Alone)
        std::fprintf(stderr, "kivmail: running without single-instance check: %s\n", qPrintable(instance.error()));

    kiv::DebugTrace trace(kiv::ClipboardOutput());
    // A --home is passed on only when the user gave one, so the registered mail-program command
    // reuses that data root.
    const QStringList homeArguments = line.homeGiven ? QStringList{QStringLiteral("--home"), line.dataRoot} : QStringList();
    kiv::XdgDefaultMailProgram mailer(QCoreApplication::applicationFilePath(), homeArguments,
                                      QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
    kiv::TFrmMain window;
    kiv::StartUp startUp(window, mailer, trace, line.dataRoot, line.params);
    window.Attach(&startUp);
    kiv::ProgramParts parts(window, startUp);
    QObject::connect(&instance, &kiv::SingleInstance::HandOverReceived, &window,
                     [&startUp](const QString& text) { startUp.ReceiveHandOver(text); });
    if (!startUp.Start())
        return 1;
    return app.exec();
}
