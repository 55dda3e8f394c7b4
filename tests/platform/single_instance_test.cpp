/*
 * Tests SingleInstance. The first copy to Claim a data root becomes First and listens on a Unix
 * socket; later copies for the same root send their text and get HandedOver. The first copy emits
 * HandOverReceived only once its event loop runs, so the tests pump the loop through WaitFor. The
 * fixture makes sure the core application exists and provides two separate temporary data roots.
 */
#include "platform/single_instance.h"
#include "test_support.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using kiv::SingleInstance;
using Role = SingleInstance::Role;

namespace {

// Runs the event loop until `received` holds `count` texts or two seconds pass.
void WaitFor(const QStringList& received, int count)
{
    // The loop runs in 20 ms slices until the texts arrive or 2000 ms pass, so a lost message
    // fails the test instead of hanging it.
    QDeadlineTimer deadline(2000);
    while (received.size() < count && !deadline.hasExpired())
        kiv::test::CoreApplication().processEvents(QEventLoop::AllEvents, 20);
}

// A socket file nobody listens on, as a crashed copy leaves it.
void LeaveStaleSocket(const QString& path)
{
    // The socket is bound but never listens, then closed, so only its file stays behind.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    // No terminating null is copied; the zero-initialised address supplies it, as long as the path
    // is shorter than sun_path.
    std::copy(bytes.begin(), bytes.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

class SingleInstanceTest : public ::testing::Test {
protected:
    // The core application must exist before any SingleInstance is built.
    void SetUp() override { kiv::test::CoreApplication(); }
    QTemporaryDir home;
    QTemporaryDir otherHome;
};

}  // namespace

TEST_F(SingleInstanceTest, SecondCopyHandsOverItsText)
{
    SingleInstance first(home.path());
    QStringList received;
    QObject::connect(&first, &SingleInstance::HandOverReceived, [&](const QString& text) { received << text; });
    ASSERT_EQ(first.Claim(QString()), Role::First) << first.error().toStdString();
    // The trailing slash still names the same root, so this copy reaches the first one.
    EXPECT_EQ(SingleInstance(home.path() + "/").Claim("/m bob@example.org"), Role::HandedOver);
    // An empty text is handed over too, and arrives as an empty string.
    EXPECT_EQ(SingleInstance(home.path()).Claim(""), Role::HandedOver);
    WaitFor(received, 2);
    // The texts arrive in the order they were sent.
    EXPECT_EQ(received, (QStringList{"/m bob@example.org", ""}));
}

TEST_F(SingleInstanceTest, DifferentDataRootsDoNotMeet)
{
    SingleInstance first(home.path());
    ASSERT_EQ(first.Claim(QString()), Role::First);
    SingleInstance other(otherHome.path());
    EXPECT_EQ(other.Claim(QString()), Role::First);
    EXPECT_NE(first.socketPath(), other.socketPath());
}

TEST_F(SingleInstanceTest, StaleSocketIsRemoved)
{
    // This throwaway instance never calls Claim; it is used only to learn the socket path for this
    // root.
    const QString path = SingleInstance(home.path()).socketPath();
    LeaveStaleSocket(path);
    ASSERT_TRUE(QFileInfo::exists(path));
    SingleInstance copy(home.path());
    // Becoming First over the leftover file shows that a socket file with no listener does not
    // block a new copy.
    EXPECT_EQ(copy.Claim(QString()), Role::First);
}

TEST_F(SingleInstanceTest, SocketFolderIsTheUsersAlone)
{
    QString error;
    const QString folder = kiv::UserOnlySocketFolder(&error);
    ASSERT_FALSE(folder.isEmpty()) << error.toStdString();
    const QFileInfo info(folder);
    EXPECT_EQ(info.ownerId(), ::getuid());
    // 0x0077 covers the group and other permission bits of QFileDevice, so none of them may be
    // set.
    EXPECT_EQ(info.permissions() & 0x0077, QFileDevice::Permissions());
    EXPECT_TRUE(SingleInstance(home.path()).socketPath().startsWith(folder + "/"));
}

TEST_F(SingleInstanceTest, LongTextsArriveWhole)
{
    SingleInstance first(home.path());
    QStringList received;
    QObject::connect(&first, &SingleInstance::HandOverReceived, [&](const QString& text) { received << text; });
    ASSERT_EQ(first.Claim(QString()), Role::First);
    // The text is 1003 characters long.
    const QString text = "/m " + QString(1000, u'a');
    EXPECT_EQ(SingleInstance(home.path()).Claim(text), Role::HandedOver);
    WaitFor(received, 1);
    EXPECT_EQ(received, QStringList{text});
}
