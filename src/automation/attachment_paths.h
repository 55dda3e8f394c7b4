#pragma once

#include <QSet>
#include <QString>

namespace kiv {

// The file paths a run took from messages' "Attachment Converted:" lines. A message can
// name any file there, so commands that act on files hold these paths to the attachment
// folder; paths the script builds itself keep their ordinary meaning.
class AttachmentPaths {
public:
    // `path` as the commands see it: after the run's ConvertPath.
    void Note(const QString& path);
    bool Contains(const QString& path) const;

private:
    QSet<QString> paths_;
};

// Whether `path` names an entry inside `folder` (at any depth), with "." and ".." and the
// symbolic links of both folders resolved. The entry itself need not exist.
bool InsideFolder(const QString& path, const QString& folder);

}  // namespace kiv
