#include "mime/attachment_files.h"

#include "mime/mime_errors.h"

#include "common/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kiv {

namespace {

constexpr qsizetype kMaxNameBytes = 255;
// A number of at most 18 digits fits in 64 bits with room to count on.
constexpr qsizetype kMaxNumberDigits = 18;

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

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Where the number that ends a base begins.
qsizetype NumberStart(const QString& base)
{
    qsizetype start = base.size();
    while (start > 0 && base.size() - start < kMaxNumberDigits && IsAsciiDigit(base.at(start - 1)))
        --start;
    return start;
}

// The longest start of UTF-8 text that fits in `bytes` without splitting a character.
QByteArray CutUtf8(const QByteArray& text, qsizetype bytes)
{
    if (text.size() <= bytes)
        return text;
    qsizetype end = qMax<qsizetype>(bytes, 0);
    while (end > 0 && (static_cast<uchar>(text.at(end)) & 0xC0) == 0x80)
        --end;
    return text.left(end);
}

// Base and extension in at most 255 bytes of UTF-8: the base is cut in front of its number,
// so numbering survives, and the extension loses its end only when no base is left.
QString FitName(const QString& base, const QString& ext)
{
    const qsizetype numberAt = NumberStart(base);
    QByteArray head = base.left(numberAt).toUtf8();
    const QByteArray number = base.mid(numberAt).toUtf8();
    QByteArray tail = ext.toUtf8();
    const qsizetype room = kMaxNameBytes - number.size() - tail.size();
    if (room < 0) {
        head.clear();
        tail = CutUtf8(tail, kMaxNameBytes - number.size());
    } else {
        head = CutUtf8(head, room);
    }
    return QString::fromUtf8(head + number + tail);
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

MimeError WriteError(const QString& path, const QString& reason)
{
    return MimeError(QStringLiteral("Cannot write the attachment \"%1\": %2").arg(path, reason));
}

// Creates the file only when no entry of that name exists; false when one does.
bool CreateExclusively(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) {
        if (Taken(path))
            return false;
        throw WriteError(path, file.errorString());
    }
    if (file.write(data) != data.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        QFile::remove(path);  // not file.remove(), which does nothing after a write error
        throw WriteError(path, reason);
    }
    return true;
}

}  // namespace

QString NextFreeName(const QString& base)
{
    const qsizetype start = NumberStart(base);
    const qulonglong number = base.mid(start).toULongLong();
    if (number == 0)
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
    return FitName(split.base, split.ext);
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

AttachmentWriter::AttachmentWriter(const AttachmentSettings& settings)
    : settings_(settings),
      folder_(QDir(settings.folder).absolutePath()),
      lastTried_(settings.usedNames ? settings.usedNames : std::make_shared<AttachmentNameMemory>())
{
}

AttachmentWriter::~AttachmentWriter()
{
    for (const QString& path : std::as_const(created_))
        QFile::remove(path);
}

QString AttachmentWriter::Save(const QString& fileName, const QByteArray& data)
{
    const QString clean = CleanAttachmentName(fileName);
    const bool overwrite = OverwriteAllowed(clean, settings_);
    const SplitName split = SplitExtension(clean);
    // The names up to the one used last for this name are taken now.
    const QString key = folder_ + u'/' + clean;
    const auto last = lastTried_->constFind(key);
    QString base = overwrite || last == lastTried_->cend() ? split.base : NextFreeName(*last);
    for (;; base = NextFreeName(base)) {
        const QString path = folder_ + u'/' + FitName(base, split.ext);
        if (overwrite && IsPlainFile(path))
            return SaveOver(path, data);
        if (!Taken(path) && CreateExclusively(path, data)) {
            lastTried_->insert(key, base);
            created_.append(path);
            ++saved_;
            return path;
        }
    }
}

QString AttachmentWriter::SaveOver(const QString& path, const QByteArray& data)
{
    QString error;
    if (!WriteFileAtomically(path, data, &error, kOwnerOnly))
        throw WriteError(path, error);
    ++saved_;
    return path;
}

}  // namespace kiv
