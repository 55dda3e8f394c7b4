#pragma once

#include <QFont>
#include <QIcon>
#include <QIdentityProxyModel>
#include <array>

namespace kiv {

// The message list as the view draws it: the colours, the bold font of unread rows and the
// status icons that the list model gives as plain values become Qt's own roles.
class IndexRowLook : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit IndexRowLook(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void SetFont(const QFont& font);

private:
    std::array<QIcon, 17> icons_;
    QFont bold_;
};

// The picture of an entry's icon number: an envelope, closed while unread, with a clip for
// attachments and a letter for replied ("W"), forwarded ("F") or bounced ("B"); a lock for 16.
QIcon StatusIcon(int icon);

}  // namespace kiv
