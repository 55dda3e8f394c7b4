#include "mime/attachment_files.h"

#include "mime/mime_errors.h"

#include "app/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kiv {

namespace {

constexpr qsizetype kMaxNameBytes = 255;
constexpr int kMaxNameAttempts = 100000;

struct SplitName {
    QString base;
    QString ext;  // with its dot
};

SplitName SplitExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {name, {}};
    return {name.left(dot), name.mid(dot)};
}

// Removes the character before the trailing number of a base, so that numbering survives.
void ChopBeforeNumber(QString& base)
{
    qsizetype at = base.size();
    while (at > 0 && base.at(at - 1).isDigit() && base.at(at - 1).unicode() < 128)
        --at;
    if (at == 0)
        at = base.size();
    const bool pair = at >= 2 && base.at(at - 1).isLowSurrogate();
    base.remove(at - (pair ? 2 : 1), pair ? 2 : 1);
}

// Cuts the base (then the extension) until the name fits in 255 bytes of UTF-8.
QString LimitNameBytes(QString base, QString ext)
{
    while ((base + ext).toUtf8().size() > kMaxNameBytes)
        ChopBeforeNumber(base.isEmpty() ? ext : base);
    return base + ext;
}

bool Taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool IsPlainFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

// Creates the file only when no entry of that name exists; false when one does.
bool CreateExclusively(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (Taken(path))
            return false;
        throw MimeError(QStringLiteral("Cannot write the attachment \"%1\": %2").arg(path, file.errorString()));
    }
    if (file.write(data) != data.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.remove();
        throw MimeError(QStringLiteral("Cannot write the attachment \"%1\": %2").arg(path, reason));
    }
    return true;
}

}  // namespace

QString NextFreeName(const QString& base)
{
    qsizetype start = base.size();
    while (start > 0 && base.at(start - 1).isDigit() && base.at(start - 1).unicode() < 128)
        --start;
    bool ok = false;
    const qulonglong number = base.mid(start).toULongLong(&ok);
    if (!ok || number == 0)
        return base + u'1';
    return base.left(start) + QString::number(number + 1);
}

QString RemoveInvalidChars(const QString& name)
{
    QString out;
    for (const QChar c : name) {
        if (!QStringView(u"\\/:*?\"<>|").contains(c))
            out += c;
    }
    return out;
}

QString CleanAttachmentName(const QString& fileName)
{
    QString name = fileName;
    while (name.endsWith(u'/') || name.endsWith(u'\\'))
        name.chop(1);
    name = name.mid(qMax(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    name = RemoveInvalidChars(name);
    name.removeIf([](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
    if (name.isEmpty() || name == u"." || name == u"..")
        name = QStringLiteral("att");
    const SplitName split = SplitExtension(name);
    return LimitNameBytes(split.base, split.ext);
}

bool OverwriteAllowed(const QString& fileName, const AttachmentSettings& settings)
{
    if (!settings.overwriteAttach)
        return false;
    if (settings.overwriteExt.isEmpty())
        return true;
    const QString ext = SplitExtension(fileName).ext.mid(1).toLower();
    return !ext.isEmpty() && settings.overwriteExt.toLower().contains(ext);
}

QString SaveAttachmentFile(const QString& fileName, const QByteArray& data, const AttachmentSettings& settings)
{
    const QString folder = QDir(settings.folder).absolutePath();
    const QString clean = CleanAttachmentName(fileName);
    const bool overwrite = OverwriteAllowed(clean, settings);
    SplitName split = SplitExtension(clean);
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        const QString name = LimitNameBytes(split.base, split.ext);
        split = SplitExtension(name);
        const QString path = folder + u'/' + name;
        if (overwrite && IsPlainFile(path)) {
            QString error;
            if (!WriteFileAtomically(path, data, &error))
                throw MimeError(QStringLiteral("Cannot write the attachment \"%1\": %2").arg(path, error));
            return path;
        }
        if (!Taken(path) && CreateExclusively(path, data))
            return path;
        split.base = NextFreeName(split.base);
    }
    throw MimeError(QStringLiteral("No free name for the attachment \"%1\" in %2").arg(clean, folder));
}

}  // namespace kiv
