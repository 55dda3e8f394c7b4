#include "automation/signature_text.h"

#include "automation/script_run.h"
#include "common/ini_file.h"
#include "common/text_file.h"

#include <QFileInfo>

namespace kiv {

// TEMPORARY until the signature folder and placeholders land: the file as it stands.
std::optional<QString> SignatureText(const ScriptEnvironment& environment, const QString& account)
{
    const QString name = IniFile::Load(environment.accountsFile).ReadString(account, QStringLiteral("Sig"), QString());
    const QString path = environment.sigFolder + name + QStringLiteral(".txt");
    if (name.isEmpty() || name.contains(u'/') || !QFileInfo(path).isFile())
        return std::nullopt;
    return ReadTextFile(path).text;
}

}  // namespace kiv
