/*
 * Copies what the mail store needs out of the program settings and folders into one StoreSettings
 * value: the mail and attachment folders come from the paths, the three user columns keep their
 * order, and the mailer name comes from MailerName().
 */
#include "app/store_settings_of.h"

#include "app/app_paths.h"
#include "app/settings.h"

namespace kiv {

StoreSettings StoreSettingsOf(const Settings& settings, const AppPaths& paths)
{
    StoreSettings store;
    store.mailFolder = paths.mail;
    store.dateFormat = settings.program.dateFormat;
    store.addToTop = settings.program.addToTop;
    store.userColumns = {settings.program.userCol1, settings.program.userCol2, settings.program.userCol3};
    store.openLast = settings.program.openLast;
    store.queryDelAttach = settings.mail.queryDelAttach;
    store.fastReading = settings.mail.fastRead;
    store.attachmentFolder = paths.attach;
    store.mailerName = MailerName();
    return store;
}

}  // namespace kiv
