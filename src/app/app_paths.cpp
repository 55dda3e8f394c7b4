/*
 * Builds the program's folder paths from a data root and lets settings override them relative to
 * that root. It also creates the folders on first start. Defaults places every folder under the
 * root and puts temp in the system temp folder. ApplySettings replaces every path except root,
 * help and temp. CreateProgramFolders makes each folder one level deep and moves a loose
 * address.ini into the address folder.
 */
#include "app/app_paths.h"

#include "common/paths.h"
#include "app/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kiv {
namespace {

// Creates one folder when its parent exists; tells whether it was created now.
bool CreateOneLevel(const QString& dir)
{
    // Returns false for a folder that already exists. mkdir does not make missing parents, so it
    // also fails, returning false, when the parent is missing.
    if (QFileInfo(dir).isDir())
        return false;
    return QDir().mkdir(dir);
}

}  // namespace

AppPaths AppPaths::Defaults(const QString& dataRoot)
{
    AppPaths p;
    p.root = ExpandDir(dataRoot, QString());
    p.mail = p.root + QStringLiteral("Mail/");
    p.signatures = p.root + QStringLiteral("Signatures/");
    p.help = p.root + QStringLiteral("Help/");
    p.scripts = p.root + QStringLiteral("Scripts/");
    p.attach = p.root + QStringLiteral("Attach/");
    p.address = p.root + QStringLiteral("Address/");
    p.templates = p.root + QStringLiteral("Templates/");
    p.icons = p.root + QStringLiteral("Icons/");
    p.skins = p.root + QStringLiteral("Skins/");
    p.temp = ExpandDir(QDir::tempPath(), QString());
    return p;
}

void AppPaths::ApplySettings(const Settings& settings)
{
    mail = ExpandDir(settings.program.mailPath, root);
    signatures = ExpandDir(settings.program.sigPath, root);
    scripts = ExpandDir(settings.program.scriptPath, root);
    attach = ExpandDir(settings.mail.attachPath, root);
    address = ExpandDir(settings.program.addressPath, root);
    templates = ExpandDir(settings.program.templatePath, root);
    icons = ExpandDir(settings.program.iconPath, root);
    skins = ExpandDir(settings.program.skinPath, root);
}

// A name holding either slash is taken as a path and expanded against the root. A bare name is
// placed in the address folder.
QString AppPaths::AddressBookFile(const QString& currentAddress) const
{
    if (currentAddress.contains(u'/') || currentAddress.contains(u'\\'))
        return ExpandPath(currentAddress, root);
    return address + currentAddress;
}

void CreateProgramFolders(const AppPaths& paths)
{
    for (const QString* dir : {&paths.mail, &paths.signatures, &paths.scripts, &paths.attach, &paths.templates,
                               &paths.icons, &paths.skins})
        CreateOneLevel(*dir);
    // address.ini is moved only when the address folder was just created, and only if that folder
    // holds none yet, so an existing file is never replaced.
    if (!CreateOneLevel(paths.address))
        return;
    const QString loose = paths.root + QStringLiteral("address.ini");
    const QString moved = paths.address + QStringLiteral("address.ini");
    if (QFileInfo::exists(loose) && !QFileInfo::exists(moved))
        QFile::rename(loose, moved);
}

}  // namespace kiv
