/*
 * Tests RemoteImageFetcher against a local HTTP stub: which URLs it fetches, how redirects, size
 * limits, missing files and untrusted certificates end, that cookies are never sent back, and that
 * a configured proxy is used. Each test builds a fetcher over a QNetworkAccessManager and listens
 * to imageReady through Delivered. Because fetching is asynchronous, the tests drive the event
 * loop with Settle or Spin. Once a fetch fails, the fetcher sends no further requests until Reset
 * is called.
 */
#include "view/remote_images.h"

#include "http_stub.h"
#include "test_support.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSslKey>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv {
namespace {

// The images a fetcher delivered.
struct Delivered {
    // The lambda has no context object and captures this, so Delivered must not be destroyed while
    // the fetcher can still emit.
    explicit Delivered(RemoteImageFetcher& fetcher)
    {
        QObject::connect(&fetcher, &RemoteImageFetcher::imageReady,
                         [this](const QUrl&, const QByteArray& bytes) { images.append(bytes); });
    }
    QList<QByteArray> images;
};

// Lets the event loop run until the fetcher has nothing running (at most a few seconds).
void Settle(RemoteImageFetcher& fetcher)
{
    // Polls in 20 ms slices. The five-second cap stops a hung fetch from freezing the test, and
    // the assertions then fail instead.
    const QDeadlineTimer deadline(5000);
    while (fetcher.running() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Runs the event loop for the full time whether or not work is pending, giving any stray
// connection the chance to reach the stub.
void Spin(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class RemoteImagesTest : public ::testing::Test {
protected:
    // Fetches the URLs one after another, each to its end.
    void FetchAll(RemoteImageFetcher& fetcher, const QStringList& urls)
    {
        for (const QString& url : urls) {
            fetcher.Fetch(QUrl(url));
            Settle(fetcher);
        }
    }

    // Members are initialised in declaration order, so the application object exists before the
    // stub and the manager are built.
    QCoreApplication& app_ = test::CoreApplication();  // before the network objects
    test::HttpStub stub_;
    QNetworkAccessManager manager_;
};

TEST_F(RemoteImagesTest, Outcomes)
{
    // The cookie this sets is what the check after the cases looks for in later requests.
    stub_.Answer("/ok.gif", test::HttpStub::Ok("GIF89a", "Set-Cookie: id=1\r\n"));
    stub_.Answer("/big.gif", test::HttpStub::Ok(QByteArray(5000, 'x')));
    stub_.Answer("/to-ok", test::HttpStub::Redirect(stub_.Url("/ok.gif").toUtf8()));
    stub_.Answer("/to-ftp", test::HttpStub::Redirect("ftp://127.0.0.1/x.gif"));
    stub_.Answer("/to-program", test::HttpStub::Redirect("kivmcommand:menu/exit"));
    // This path redirects to itself, so following it never ends on its own.
    stub_.Answer("/loop", test::HttpStub::Redirect(stub_.Url("/loop").toUtf8()));
    struct Case {
        const char* name;
        QString url;
        bool ok;
        QByteArray bytes;
    } cases[] = {
        {"an image", stub_.Url("/ok.gif"), true, "GIF89a"},
        {"a redirect to the web", stub_.Url("/to-ok"), true, "GIF89a"},
        {"over the size cap", stub_.Url("/big.gif"), false, {}},
        {"a redirect to ftp", stub_.Url("/to-ftp"), false, {}},
        {"a redirect to a program link", stub_.Url("/to-program"), false, {}},
        {"endless redirects", stub_.Url("/loop"), false, {}},
        {"not found", stub_.Url("/none.gif"), false, {}},
    };
    for (const Case& c : cases) {
        // A fresh fetcher per case keeps one case's failure from blocking the cases after it.
        RemoteImageFetcher fetcher(&manager_, {}, {1000, 3, 10});
        Delivered ready(fetcher);
        FetchAll(fetcher, {c.url});
        EXPECT_EQ(ready.images, c.ok ? QList<QByteArray>{c.bytes} : QList<QByteArray>{}) << c.name;
        EXPECT_EQ(fetcher.failed(), !c.ok) << c.name;
    }
    // Although /ok.gif set a cookie, no request to the stub carried a Cookie header.
    for (const QByteArray& request : stub_.requests())
        EXPECT_FALSE(request.toLower().contains("\r\ncookie:")) << request.toStdString();
}

TEST_F(RemoteImagesTest, NothingButWebAddressesIsFetched)
{
    RemoteImageFetcher fetcher(&manager_, {}, {});
    // Each of these is refused without any request: wrong schemes, and an http URL with no host.
    for (const char* url : {"file:///etc/passwd", "kivmcommand:menu/exit", "ftp://127.0.0.1/x.gif", "data:image/gif,x",
                            "javascript:x()", "http:///nohost"})
        fetcher.Fetch(QUrl(url));
    // Nothing started.
    EXPECT_EQ(fetcher.running(), 0);
    // Waiting first rules out a refused URL that was only queued.
    Spin(100);
    EXPECT_EQ(stub_.connections(), 0);
}

TEST_F(RemoteImagesTest, AFailureStopsTheRestOfTheMessage)
{
    stub_.Answer("/ok.gif", test::HttpStub::Ok("GIF89a"));
    RemoteImageFetcher fetcher(&manager_, {}, {});
    FetchAll(fetcher, {stub_.Url("/missing.gif"), stub_.Url("/ok.gif")});
    EXPECT_TRUE(fetcher.failed());
    // Only the missing image reached the stub; after that failure the second Fetch sent nothing.
    EXPECT_EQ(stub_.requests().size(), 1);
    // Reset clears the failed state, so the same fetcher fetches again.
    fetcher.Reset();
    Delivered ready(fetcher);
    FetchAll(fetcher, {stub_.Url("/ok.gif")});
    EXPECT_EQ(ready.images.size(), 1);
}

// A server certificate for 127.0.0.1 that no authority signed.
std::optional<QSslConfiguration> SelfSignedServer(const QTemporaryDir& dir)
{
    // If openssl is absent or fails, the status is non-zero or the files are missing, and the
    // function returns nothing.
    const int status = QProcess::execute(
        "openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir.filePath("key.pem"), "-out",
                    dir.filePath("cert.pem")});
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(dir.filePath("cert.pem"));
    QFile keyFile(dir.filePath("key.pem"));
    // Any of the three failures makes the caller skip the test rather than fail it.
    if (status != 0 || certificates.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificates.first());
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    return tls;
}

TEST_F(RemoteImagesTest, CertificatesAreVerified)
{
    QTemporaryDir dir;
    const auto tls = SelfSignedServer(dir);
    if (!tls)
        GTEST_SKIP() << "openssl could not make a certificate";
    // The stub serves TLS with a certificate that the default trust store does not contain.
    test::HttpStub secure(&*tls);
    secure.Answer("/ok.gif", test::HttpStub::Ok("GIF89a"));
    RemoteImageFetcher fetcher(&manager_, {}, {});
    Delivered ready(fetcher);
    FetchAll(fetcher, {secure.Url("/ok.gif")});
    EXPECT_TRUE(ready.images.isEmpty());
    EXPECT_TRUE(fetcher.failed());
    EXPECT_TRUE(secure.requests().isEmpty());  // the request never went over the untrusted link

    // Trusted (by a manager that has cached nothing), the same server delivers: the refusal
    // above was the certificate's.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    // Adding the server's own certificate as an authority makes the same server trusted.
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(tls->localCertificate());
    QSslConfiguration::setDefaultConfiguration(trusting);
    QNetworkAccessManager fresh;
    RemoteImageFetcher trustingFetcher(&fresh, {}, {});
    Delivered delivered(trustingFetcher);
    FetchAll(trustingFetcher, {secure.Url("/ok.gif")});
    // The process-wide default is restored before any check, so other tests never see the widened
    // trust.
    QSslConfiguration::setDefaultConfiguration(saved);
    EXPECT_EQ(delivered.images, QList<QByteArray>{"GIF89a"});
}

TEST_F(RemoteImagesTest, TheProxyOfTheSettingsIsUsed)
{
    // The stub answers the absolute URL, which is the request-line form a proxy receives.
    stub_.Answer("http://images.example/p.gif", test::HttpStub::Ok("GIF89a"));
    QNetworkAccessManager manager;
    // The proxy settings point at the stub's host and port, so the request for images.example
    // reaches the stub and that name is never looked up directly.
    RemoteImageFetcher fetcher(&manager, {"127.0.0.1", quint16(QUrl(stub_.Url("/")).port())}, {});
    Delivered ready(fetcher);
    FetchAll(fetcher, {"http://images.example/p.gif"});
    ASSERT_EQ(ready.images.size(), 1);
    // A request line with the full URL shows the request went through the proxy.
    EXPECT_TRUE(stub_.requests().value(0).startsWith("GET http://images.example/p.gif HTTP/1.1"));
}

}  // namespace
}  // namespace kiv
