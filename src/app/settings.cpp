/*
 * Maps the Settings struct to the ini file through the shared key table. Each SettingKey names a
 * section and key, carries flags, and hands out a pointer to its member as a bool, int or string
 * alternative. Reads use the member's current value as the default, so a missing key keeps the
 * struct default, and writes pick keys by flag. Loading then clamps out-of-range values and turns
 * an old privacy password into a verifier.
 */
#include "app/settings.h"

#include "common/ini_file.h"
#include "app/settings_keys.h"
#include "common/text_file.h"
#include "crypt/password_verifier.h"

#include <algorithm>
#include <climits>

namespace kiv {
namespace {

constexpr int kMarkDescLength = 40;
constexpr int kMsPerMinute = 60000;

void ReadKey(const IniFile& ini, const SettingKey& key, Settings& settings)
{
    std::visit(
        [&](auto* value) {
            using T = std::remove_pointer_t<decltype(value)>;
            // A dial-up password is unscrambled only when the key exists, so a missing key keeps
            // the default.
            if constexpr (std::is_same_v<T, bool>)
                *value = ini.ReadBool(key.section, key.key, *value);
            else if constexpr (std::is_same_v<T, int>)
                *value = ini.ReadInteger(key.section, key.key, *value);
            else if (!(key.flags & SettingKey::kDialUpPass))
                *value = ini.ReadString(key.section, key.key, *value);
            else if (ini.ValueExists(key.section, key.key))
                *value = UnscramblePassword(ini.ReadString(key.section, key.key, QString()), PasswordKind::DialUp);
        },
        key.field(settings));
}

void WriteKey(IniFile& ini, const SettingKey& key, const Settings& settings)
{
    // The accessors hand out pointers into a Settings; this one is only read.
    std::visit(
        [&](auto* value) {
            using T = std::remove_pointer_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool>)
                ini.WriteBool(key.section, key.key, *value);
            else if constexpr (std::is_same_v<T, int>)
                ini.WriteInteger(key.section, key.key, *value);
            else if (key.flags & SettingKey::kDialUpPass)
                ini.WriteString(key.section, key.key, ScramblePassword(*value, PasswordKind::DialUp));
            else if (key.flags & SettingKey::kQuoted)
                ini.WriteString(key.section, key.key, QLatin1Char('"') + *value + QLatin1Char('"'));
            else
                ini.WriteString(key.section, key.key, *value);
        },
        key.field(const_cast<Settings&>(settings)));
}

void ReadKeys(const IniFile& ini, unsigned flags, Settings& settings)
{
    for (const SettingKey& key : SettingKeys()) {
        // A flags value of 0 reads every key; WriteKeys has no such case and writes nothing for 0.
        if (flags == 0 || (key.flags & flags))
            ReadKey(ini, key, settings);
    }
}

void WriteKeys(IniFile& ini, unsigned flags, const Settings& settings)
{
    for (const SettingKey& key : SettingKeys()) {
        if (!(key.flags & flags))
            continue;
        // While keepMailPath is set, [Program] MailPath is left as the file has it.
        if (settings.keepMailPath && key.section == u"Program" && key.key == u"MailPath")
            continue;
        WriteKey(ini, key, settings);
    }
}

// Only a verifier of the privacy password is kept. A value from an older file is the
// scrambled password itself: it is turned into a verifier as soon as it is read. A damaged
// value that unscrambles to nothing stays as it is and matches no password.
void MigratePrivacyPassword(Settings& settings)
{
    QString& stored = settings.mail.privacyPass;
    if (stored.isEmpty() || IsPasswordVerifier(stored))
        return;
    const QString password = UnscramblePassword(stored, PasswordKind::Privacy);
    if (!password.isEmpty())
        stored = MakePasswordVerifier(password);
}

void ApplyLimits(Settings& settings)
{
    Settings::Program& p = settings.program;
    // For example, a threadDelay of 25 becomes 10, a mailboxDelay of 50 becomes 100, a horLines of
    // 0 becomes 1, an empty opened becomes In, and each marking description is cut to 40
    // characters.
    p.threadDelay = std::clamp(p.threadDelay, 0, 10);
    p.mailboxDelay = std::clamp(p.mailboxDelay, 100, 1000);
    p.horLines = std::max(p.horLines, 1);
    if (p.opened.isEmpty())
        p.opened = QStringLiteral("In");
    for (QString& desc : settings.marks.desc)
        desc.truncate(kMarkDescLength);
    Settings::Position& pos = settings.position;
    // The index and message panes are never both minimised: indexMin wins and messageMin is
    // cleared.
    if (pos.indexMin)
        pos.messageMin = false;
}

}  // namespace

QString VersionText()
{
    return QStringLiteral(KIVMAIL_VERSION);
}

QString MailerName()
{
    // With version V and build B this gives "KivMail V.B".
    return QStringLiteral("KivMail ") + VersionText() + QLatin1Char('.') + QStringLiteral(KIVMAIL_BUILD_NUMBER);
}

Settings LoadIni(const IniFile& ini)
{
    Settings settings;
    // Only kLoad keys are read; the others keep the struct defaults, and ReadAllSettings is the
    // reader for those.
    ReadKeys(ini, SettingKey::kLoad, settings);
    ApplyLimits(settings);
    MigratePrivacyPassword(settings);
    return settings;
}

void SaveIni(IniFile& ini, const Settings& settings)
{
    WriteKeys(ini, SettingKey::kSave, settings);
    ini.WriteString(QStringLiteral("Program"), QStringLiteral("XMailer"), MailerName());
    ini.WriteString(QStringLiteral("Program"), QStringLiteral("Version"), VersionText());
    ini.WriteInteger(QStringLiteral("Position"), QStringLiteral("Toolbar"), settings.program.showToolbar ? 2 : 5);
}

Settings ReadAllSettings(const IniFile& ini)
{
    Settings settings;
    ReadKeys(ini, 0, settings);
    // The shutdown counter of the automatic backup starts at the backup frequency.
    if (!ini.ValueExists(QStringLiteral("Program"), QStringLiteral("BackupCounter")))
        settings.program.backupCounter = settings.program.backupFreq;
    ApplyLimits(settings);
    MigratePrivacyPassword(settings);
    return settings;
}

void SaveOptionKeys(IniFile& ini, const Settings& settings)
{
    WriteKeys(ini, SettingKey::kOptions, settings);
}

Settings LoadIniFile(const QString& path)
{
    return LoadIni(IniFile::Load(path));
}

bool SaveIniFile(const QString& path, const Settings& settings, QString* error)
{
    // Loading first keeps the keys and sections this save does not write.
    IniFile ini = IniFile::Load(path);
    SaveIni(ini, settings);
    return ini.Save(path, error, kOwnerOnly);
}

int AutoCheckIntervalMs(int minutes)
{
    if (minutes <= 0)
        return 0;
    // For example, 5 minutes gives 300000 ms. Anything above 35791 minutes gives 35791 × 60000 =
    // 2147460000 ms, the largest whole-minute count that still fits in an int.
    return minutes > INT_MAX / kMsPerMinute ? INT_MAX / kMsPerMinute * kMsPerMinute : minutes * kMsPerMinute;
}

}  // namespace kiv
