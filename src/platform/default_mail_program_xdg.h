#pragma once

#include "platform/default_mail_program.h"

#include <QStringList>

namespace kiv {

// The desktop's way: a desktop entry that opens "mailto" links with this program, made the
// handler with `xdg-mime`. The offer to do so is remembered in the native settings store
// (organisation and application "KivMail", value "Mail/Prompt").
class XdgDefaultMailProgram : public DefaultMailProgram {
public:
    // `programPath` and `extraArguments` (such as "--home DIR") go into the entry's command
    // line; the entry is written into `applicationsFolder`.
    XdgDefaultMailProgram(const QString& programPath, const QStringList& extraArguments,
                          const QString& applicationsFolder);

    bool PromptEnabled() const override;
    void SetPromptEnabled(bool on) override;
    std::optional<QString> CurrentHandler() const override;
    bool IsThisProgram(const QString& handler) const override;
    bool RegisterDefaultMailer(QString* error) override;

private:
    QString programPath_;
    QStringList extraArguments_;
    QString applicationsFolder_;
};

// The file name of the desktop entry.
QString DesktopEntryName();

// The desktop entry's text; empty when the program path cannot be written into it.
QString DesktopEntry(const QString& programPath, const QStringList& extraArguments);

}  // namespace kiv
