/*
 * Loads the key=value file that the test server scripts write, once per process, and exposes its
 * values as a ServerEnv; User builds per-test mailbox addresses from the domain.
 */
#include "server_env.h"

#include <QFile>
#include <QHash>
#include <stdexcept>

namespace kiv::test {

const ServerEnv& ServerEnv::Get() {
    // A function-local static is initialized only once, even with parallel callers. If the lambda
    // throws because the file is missing, nothing is cached and the next call tries again.
    static const ServerEnv env = [] {
        QFile file(QStringLiteral(KIVMAIL_NET_SERVERS_DIR "/servers.env"));
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("the mail servers are not running (no " KIVMAIL_NET_SERVERS_DIR
                                     "/servers.env); run the tests through ctest");
        }
        QHash<QString, QString> values;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            // Requiring eq > 0 skips lines without '=' and lines with an empty key. Only the value
            // is trimmed, which also strips a trailing CR, and a repeated key keeps its last
            // value.
            if (eq > 0) {
                values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)).trimmed());
            }
        }
        ServerEnv e;
        e.host = values.value(QStringLiteral("HOST"));
        e.domain = values.value(QStringLiteral("DOMAIN"));
        e.password = values.value(QStringLiteral("PASSWORD"));
        // A missing or non-numeric port value becomes 0.
        e.pop3Port = values.value(QStringLiteral("POP3_PORT")).toInt();
        e.pop3sPort = values.value(QStringLiteral("POP3S_PORT")).toInt();
        e.smtpPort = values.value(QStringLiteral("SMTP_PORT")).toInt();
        e.submissionPort = values.value(QStringLiteral("SUBMISSION_PORT")).toInt();
        e.smtpsPort = values.value(QStringLiteral("SMTPS_PORT")).toInt();
        e.caFile = values.value(QStringLiteral("CA_FILE"));
        e.certSha256 = values.value(QStringLiteral("CERT_SHA256"));
        // For example, STATE=/tmp/s with DOMAIN=test.example gives "/tmp/s/mail/test.example".
        e.mailRoot = values.value(QStringLiteral("STATE")) + QStringLiteral("/mail/") + e.domain;
        return e;
    }();
    return env;
}

QString ServerEnv::User(int n) const {
    return QStringLiteral("u%1@%2").arg(n).arg(domain);
}

}  // namespace kiv::test
