#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace kiv {

// The web proxy of the program's settings ("ProxyHost", "ProxyPort"); no host: none.
struct ProxySetting {
    QString host;
    quint16 port = 0;
};

struct RemoteImageLimits {
    qint64 maxBytes = 8 * 1024 * 1024;  // per image
    int maxRedirects = 5;
    int maxImages = 200;  // per message
};

// Fetches the remote images of one message, and only when the view asks (after the user
// did). Only http and https, with certificates verified; redirects only to http or https,
// never from https to http, and at most a few; no cookies are sent or kept, and no
// credentials. An image larger than the cap is dropped. The first failure stops the
// fetching of this message's images until Reset. The manager is the fetcher's own: its
// proxy is set from the settings.
class RemoteImageFetcher : public QObject {
    Q_OBJECT

public:
    RemoteImageFetcher(QNetworkAccessManager* manager, const ProxySetting& proxy, RemoteImageLimits limits = {},
                       QObject* parent = nullptr);
    ~RemoteImageFetcher() override;

    void SetProxy(const ProxySetting& proxy);
    // Starts fetching an image unless it is not a web address, was asked for already, or
    // a fetch of this message failed.
    void Fetch(const QUrl& url);
    // A new message: cancels what runs and forgets the failure.
    void Reset();
    bool failed() const { return failed_; }
    int running() const { return int(replies_.size()); }

Q_SIGNALS:
    void imageReady(const QUrl& url, const QByteArray& bytes);
    void imageFailed(const QUrl& url, const QString& reason);
    void progress(qint64 received, int percent);

private:
    void OnRedirected(QNetworkReply* reply, const QUrl& target);
    void OnProgress(QNetworkReply* reply, qint64 received, qint64 total);
    void OnFinished(QNetworkReply* reply);
    void Fail(QNetworkReply* reply, const QString& reason);

    QNetworkAccessManager* manager_;
    RemoteImageLimits limits_;
    QHash<QNetworkReply*, QUrl> replies_;
    QHash<QNetworkReply*, int> redirects_;
    QSet<QUrl> asked_;
    bool failed_ = false;
};

// Whether a URL may be fetched as a remote image: http or https with a host.
bool IsWebImageUrl(const QUrl& url);

}  // namespace kiv
