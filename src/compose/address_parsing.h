#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kiv {

// How the composer turns nicknames into addresses. Address books plug in here; left empty,
// no nickname is found and every piece stays as typed.
struct NicknameSeam {
    // The entries a nickname names: each an address, or a comma-separated list of them.
    std::function<QStringList(const QString& nickname)> lookup;
    // Asked when a nickname names several entries; nothing keeps the nickname as typed.
    std::function<std::optional<QString>(const QString& nickname, const QStringList& matches)> choose;
};

// The addresses of a To, Cc or Bcc field: split at line breaks, "," and ";" outside double
// quotes and angle brackets (runs of separators count once), trimmed, nicknames resolved,
// empty entries dropped.
QStringList ParseAddresses(const QString& text, const NicknameSeam& nicknames = {});

// The field's text as it shows after the field is left: the entries joined with ", ".
QString ResolveAddresses(const QString& text, const NicknameSeam& nicknames = {});

}  // namespace kiv
