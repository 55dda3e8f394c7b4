/*
 * Reads and writes the [State] section of a mailbox's ".dat" file. Each writer loads the whole
 * file, changes only its own keys and saves it again, so keys it leaves alone, in this section and
 * in others, stay as they were. Reading fills every missing key with the struct's defaults.
 */
#include "store/mailbox_state.h"

#include "common/ini_file.h"

namespace kiv {
namespace {

const QString kState = QStringLiteral("State");

}  // namespace

MailboxState ReadMailboxState(const QString& datPath)
{
    const IniFile ini = IniFile::Load(datPath);
    MailboxState state;
    // Missing keys come back as false or -1, the same values MailboxState starts with, so a caller
    // tests for -1 rather than for whether the key exists.
    state.updated = ini.ReadBool(kState, QStringLiteral("Updated"), false);
    state.global = ini.ReadInteger(kState, QStringLiteral("Global"), -1);
    state.total = ini.ReadInteger(kState, QStringLiteral("Total"), -1);
    state.unread = ini.ReadInteger(kState, QStringLiteral("Unread"), -1);
    state.dateOrder = ini.ReadInteger(kState, QStringLiteral("DateOrder"), -1);
    return state;
}

bool WriteMailboxState(const QString& datPath, int total, int global, int unread, QString* error)
{
    IniFile ini = IniFile::Load(datPath);
    ini.WriteInteger(kState, QStringLiteral("Total"), total);
    // A -1 leaves the stored key as it was rather than removing it; WriteCountState is the writer
    // that removes Global.
    if (global != -1)
        ini.WriteInteger(kState, QStringLiteral("Global"), global);
    if (unread != -1)
        ini.WriteInteger(kState, QStringLiteral("Unread"), unread);
    return ini.Save(datPath, error);
}

bool WriteSavedIndexState(const QString& datPath, int global, int total, int dateOrder, QString* error)
{
    IniFile ini = IniFile::Load(datPath);
    // Every value here is written as given, -1 included, unlike the writers that skip a -1.
    ini.WriteInteger(kState, QStringLiteral("DateOrder"), dateOrder);
    ini.WriteBool(kState, QStringLiteral("Updated"), false);
    ini.WriteInteger(kState, QStringLiteral("Global"), global);
    ini.WriteInteger(kState, QStringLiteral("Total"), total);
    return ini.Save(datPath, error);
}

void WriteUpdatedFlag(const QString& datPath, bool updated)
{
    IniFile ini = IniFile::Load(datPath);
    ini.WriteBool(kState, QStringLiteral("Updated"), updated);
    ini.Save(datPath);
}

bool WriteCountState(const QString& datPath, const MailboxState& state, QString* error)
{
    IniFile ini = IniFile::Load(datPath);
    ini.WriteBool(kState, QStringLiteral("Updated"), state.updated);
    ini.WriteInteger(kState, QStringLiteral("Total"), state.total);
    // Removing the key, rather than writing -1, makes a later ReadMailboxState report -1 through
    // its default.
    if (state.global == -1)
        ini.DeleteKey(kState, QStringLiteral("Global"));
    else
        ini.WriteInteger(kState, QStringLiteral("Global"), state.global);
    if (state.unread != -1)
        ini.WriteInteger(kState, QStringLiteral("Unread"), state.unread);
    return ini.Save(datPath, error);
}

void ForgetCounter(const QString& datPath)
{
    IniFile ini = IniFile::Load(datPath);
    ini.WriteBool(kState, QStringLiteral("Updated"), false);
    ini.DeleteKey(kState, QStringLiteral("Global"));
    ini.Save(datPath);
}

}  // namespace kiv
