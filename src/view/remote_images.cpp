/*
 * Fetches the remote images of a message through the given network manager. Fetch checks the URL,
 * records it in asked_, starts a request built by ImageRequest and maps the reply to its URL in
 * replies_; the reply's signals then run OnRedirected, OnProgress and OnFinished, which either
 * emit imageReady or go through Fail. Fail aborts just that reply and sets failed_, which blocks
 * later Fetch calls but leaves other running replies to finish; Reset aborts everything and clears
 * all state.
 */
#include "view/remote_images.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace kiv {

namespace {

QNetworkRequest ImageRequest(const QUrl& url, int maxRedirects)
{
    QNetworkRequest request(url);
    // With this policy each redirect waits until OnRedirected emits redirectAllowed on the reply;
    // the cookie, authentication and cache attributes keep the manager's cookie jar, stored
    // credentials and cache out of these requests.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("KivMail"));
    if (url.scheme() == u"https") {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Only https requests get a configuration: a copy of the default one with peer
        // verification forced on.
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }
    return request;
}

}  // namespace

bool IsWebImageUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

RemoteImageFetcher::RemoteImageFetcher(QNetworkAccessManager* manager, const ProxySetting& proxy,
                                       RemoteImageLimits limits, QObject* parent)
    : QObject(parent), manager_(manager), limits_(limits)
{
    SetProxy(proxy);
}

void RemoteImageFetcher::SetProxy(const ProxySetting& proxy)
{
    // No host sets a default-constructed QNetworkProxy, which leaves the choice to the
    // application's default proxy.
    manager_->setProxy(proxy.host.isEmpty() ? QNetworkProxy()
                                            : QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host, proxy.port));
}

RemoteImageFetcher::~RemoteImageFetcher()
{
    // Aborting and disconnecting here keeps the reply handlers from running on a destroyed
    // fetcher.
    Reset();
}

void RemoteImageFetcher::Fetch(const QUrl& url)
{
    // The cap counts every URL asked for since the last Reset, finished or failed ones too: with
    // maxImages 200 the 201st distinct URL is ignored, and no URL is fetched twice before Reset.
    if (failed_ || !IsWebImageUrl(url) || asked_.contains(url) || asked_.size() >= limits_.maxImages)
        return;
    asked_.insert(url);
    QNetworkReply* reply = manager_->get(ImageRequest(url, limits_.maxRedirects));
    // The asked URL is kept so imageReady and imageFailed report the address the view asked for.
    replies_.insert(reply, url);
    // The fetcher is the context of each connection, so the lambdas are dropped if it is
    // destroyed.
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& target) { OnRedirected(reply, target); });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, reply](qint64 received, qint64 total) { OnProgress(reply, received, total); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { OnFinished(reply); });
}

void RemoteImageFetcher::Reset()
{
    // The maps are emptied and each reply disconnected before abort, since an aborted reply
    // finishes and its finished handler must not act on it.
    const QList<QNetworkReply*> running = replies_.keys();
    replies_.clear();
    redirects_.clear();
    for (QNetworkReply* reply : running) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    asked_.clear();
    failed_ = false;
}

void RemoteImageFetcher::OnRedirected(QNetworkReply* reply, const QUrl& target)
{
    const QUrl from = reply->url();
    // operator[] starts the count at 0, so the first redirect counts 1; with maxRedirects 5 the
    // 6th is refused.
    const int count = ++redirects_[reply];
    if (!IsWebImageUrl(target) || count > limits_.maxRedirects
        || (from.scheme() == u"https" && target.scheme().toLower() != u"https")) {
        Fail(reply, QStringLiteral("Refused redirect to %1").arg(target.toString()));
        return;
    }
    Q_EMIT reply->redirectAllowed();
}

void RemoteImageFetcher::OnProgress(QNetworkReply* reply, qint64 received, qint64 total)
{
    // total is -1 when the size is unknown, and then only the bytes received are checked.
    if (received > limits_.maxBytes || total > limits_.maxBytes) {
        Fail(reply, QStringLiteral("The image is larger than %1 bytes").arg(limits_.maxBytes));
        return;
    }
    // E.g. 300 of 1200 bytes gives 25; an unknown or zero total gives 0.
    Q_EMIT progress(received, total > 0 ? int(received * 100 / total) : 0);
}

void RemoteImageFetcher::OnFinished(QNetworkReply* reply)
{
    // A reply already failed or reset is no longer in replies_ and is ignored.
    if (!replies_.contains(reply))
        return;
    if (reply->error() != QNetworkReply::NoError) {
        Fail(reply, reply->errorString());
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply without a status code reads as 0 and fails here.
    if (status < 200 || status > 299) {
        Fail(reply, QStringLiteral("The server answered %1").arg(status));
        return;
    }
    const QByteArray bytes = reply->readAll();
    if (bytes.size() > limits_.maxBytes) {
        Fail(reply, QStringLiteral("The image is larger than %1 bytes").arg(limits_.maxBytes));
        return;
    }
    // The reply leaves replies_ before imageReady, so running() already leaves it out when the
    // signal is handled.
    const QUrl url = replies_.take(reply);
    redirects_.remove(reply);
    reply->deleteLater();
    Q_EMIT imageReady(url, bytes);
}

void RemoteImageFetcher::Fail(QNetworkReply* reply, const QString& reason)
{
    const QUrl url = replies_.take(reply);
    redirects_.remove(reply);
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    // Other replies still running are not aborted here; they may still emit imageReady.
    failed_ = true;
    Q_EMIT imageFailed(url, reason);
}

}  // namespace kiv

#include "moc_remote_images.cpp"  // kept with the class, as for SingleInstance
