/*
 * Runs a real mosquitto process for a test and records what it delivers to a real client.
 * prepare() must come first, because it picks the port and writes the configuration that start()
 * hands to the broker; stop() and a second start() then reuse both. On the client side
 * libmosquitto calls the static callbacks on its own thread, where they fill the message list and
 * the subscribed flag under m_mutex. The test thread reads copies under the same lock, and
 * samples() turns the stored JSON payloads into one ordered run of sample times.
 */
#include "MqttTestBroker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <mosquitto.h>

#include <csignal>

namespace {
// Bounds each wait on the broker separately: for the process to start, for its port to answer and
// for its exit after SIGTERM. start() can therefore take about twice this long before it gives up.
constexpr int kStartTimeoutMs = 10000;
constexpr int kToolTimeoutMs = 30000;
} // namespace

MqttTestBroker::MqttTestBroker(const QString& aFolder, Mode aMode)
    : m_folder(aFolder)
    , m_mode(aMode)
{
    // start() quotes readAll() when the broker does not listen; without merging, that would leave
    // out what was written to standard error.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

MqttTestBroker::~MqttTestBroker()
{
    // Does nothing if the test has already stopped the broker.
    stop();
}

quint16 MqttTestBroker::freePort()
{
    // Port 0 lets the system choose a free port. The probe closes when it goes out of scope, which
    // the broker needs in order to bind the same port.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

QString MqttTestBroker::caFile() const
{
    return m_folder + QStringLiteral("/ca.crt");
}

QString MqttTestBroker::otherCaFile() const
{
    return m_folder + QStringLiteral("/other-ca.crt");
}

bool MqttTestBroker::run(const QString& aProgram, const QStringList& aArguments, QString* aError) const
{
    // The tool runs inside m_folder, so the bare names in the openssl steps, such as ca.key, land
    // there. A tool that cannot start, takes too long, crashes or returns a non-zero code fails
    // alike, with its output in the error.
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.setWorkingDirectory(m_folder);
    tool.start(aProgram, aArguments);
    if (!tool.waitForFinished(kToolTimeoutMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        *aError = QStringLiteral("%1 failed: %2").arg(aProgram, QString::fromLocal8Bit(tool.readAll()));
        return false;
    }
    return true;
}

bool MqttTestBroker::prepare(QString* aError)
{
    QDir().mkpath(m_folder);
    // Chosen once here and not in start(), so a restarted broker comes back on the port its
    // clients keep trying.
    m_port = freePort();
    if (m_mode == Mode::AsInstalled) {
        QFile file(m_folder + QStringLiteral("/mosquitto.conf"));
        if (!file.open(QIODevice::WriteOnly)
            || file.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n").arg(m_port).toUtf8()) < 0) {
            *aError = QStringLiteral("cannot write the broker's configuration");
            return false;
        }
        return true;
    }
    // A queue limit of 0 means no limit, so messages for an absent subscriber are not dropped by
    // count. A broker started by root would otherwise switch to its own account, which may not be
    // able to write to the test's folder; "user root" prevents that.
    QString config = QStringLiteral("listener %1 127.0.0.1\n"
                                    "persistence true\n"
                                    "persistence_location %2/\n"
                                    "autosave_interval 1\n"
                                    "max_queued_messages 0\n"
                                    "log_dest file %2/mosquitto.log\n"
                                    "log_type all\n"
                                    "user root\n")
                         .arg(m_port)
                         .arg(m_folder);
    if (m_mode == Mode::Anonymous) {
        config += QStringLiteral("allow_anonymous true\n");
    } else {
        // Tls takes this branch too, so a TLS broker also asks for the user name and password.
        const QString passwords = m_folder + QStringLiteral("/passwords");
        if (!run(QStringLiteral("mosquitto_passwd"),
                 {QStringLiteral("-c"), QStringLiteral("-b"), passwords, QLatin1String(kUser), QLatin1String(kPassword)},
                 aError))
            return false;
        QFile::setPermissions(passwords, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        config += QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(passwords);
    }
    if (m_mode == Mode::Tls) {
        const QString subject = QStringLiteral("/CN=KORVEX test authority");
        // The order matters: the last step signs server.csr with ca.crt and ca.key, so it needs
        // what the first and third steps wrote. The second makes an unrelated authority that signs
        // nothing for the broker. -nodes leaves the keys without a passphrase, so nothing stops to
        // ask for one.
        const QStringList steps[] = {
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), subject,
             QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.crt")},
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=Someone else"), QStringLiteral("-keyout"), QStringLiteral("other-ca.key"),
             QStringLiteral("-out"), QStringLiteral("other-ca.crt")},
            {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
             QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-keyout"),
             QStringLiteral("server.key"), QStringLiteral("-out"), QStringLiteral("server.csr")},
            {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
             QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
             QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
             QStringLiteral("-extfile"), QStringLiteral("san.ext"), QStringLiteral("-out"), QStringLiteral("server.crt")},
        };
        QFile san(m_folder + QStringLiteral("/san.ext"));
        if (!san.open(QIODevice::WriteOnly) || san.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n") < 0) {
            *aError = QStringLiteral("cannot write san.ext");
            return false;
        }
        // Writes the buffered text out now; openssl reads san.ext in the last step, while this
        // object is still alive.
        san.close();
        for (const QStringList& step : steps) {
            if (!run(QStringLiteral("openssl"), step, aError))
                return false;
        }
        config += QStringLiteral("cafile %1/ca.crt\ncertfile %1/server.crt\nkeyfile %1/server.key\n").arg(m_folder);
    }
    QFile file(m_folder + QStringLiteral("/mosquitto.conf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) {
        *aError = QStringLiteral("cannot write the broker's configuration");
        return false;
    }
    return true;
}

bool MqttTestBroker::start(QString* aError)
{
    m_process.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), m_folder + QStringLiteral("/mosquitto.conf")});
    if (!m_process.waitForStarted(kStartTimeoutMs)) {
        *aError = QStringLiteral("mosquitto does not start: %1").arg(m_process.errorString());
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStartTimeoutMs) {
        // A started process may not be listening yet, so only an accepted connection counts as
        // ready. Each round uses a new socket.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200))
            return true;
        if (m_process.state() != QProcess::Running)
            break;
        // A refused loopback connection fails at once, so without this pause the loop would spin.
        QThread::msleep(20);
    }
    *aError = QStringLiteral("mosquitto does not listen on %1: %2").arg(m_port).arg(QString::fromLocal8Bit(m_process.readAll()));
    return false;
}

void MqttTestBroker::stop()
{
    // Also guards the signal below: without a process processId() is 0, and kill(0, SIGTERM) would
    // reach the test's own process group.
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(kStartTimeoutMs)) {
        m_process.kill();
        // Waits until the process is really gone, so that start() can use m_process again.
        m_process.waitForFinished();
    }
}

MqttTestSubscriber::MqttTestSubscriber(const QString& aClientId, const QString& aPrefix, quint16 aPort)
    : m_prefix(aPrefix)
    , m_port(aPort)
{
    mosquitto_lib_init();
    // false asks for a session the broker keeps under this client id; "this" comes back to the
    // callbacks as aSelf.
    m_client = mosquitto_new(aClientId.toUtf8().constData(), false, this);
    mosquitto_connect_callback_set(m_client, &MqttTestSubscriber::onConnect);
    mosquitto_subscribe_callback_set(m_client, &MqttTestSubscriber::onSubscribe);
    mosquitto_message_callback_set(m_client, &MqttTestSubscriber::onMessage);
    // A fixed delay of one second without back-off, so the client returns soon after a broker
    // restart.
    mosquitto_reconnect_delay_set(m_client, 1, 1, false);
}

MqttTestSubscriber::~MqttTestSubscriber()
{
    // The network thread has to end before the client is destroyed, since its callbacks use both
    // the client and this object.
    mosquitto_disconnect(m_client);
    mosquitto_loop_stop(m_client, true);
    mosquitto_destroy(m_client);
}

void MqttTestSubscriber::setLogin(const QString& aUser, const QString& aPassword)
{
    // Call before start(): the login is sent when the connection is made.
    mosquitto_username_pw_set(m_client, aUser.toUtf8().constData(), aPassword.toUtf8().constData());
}

bool MqttTestSubscriber::start()
{
    // True means only that the connection was opened and the thread runs. The broker's answer
    // comes later through onConnect() and onSubscribe(), so callers wait for isSubscribed().
    return mosquitto_connect(m_client, "127.0.0.1", m_port, 5) == MOSQ_ERR_SUCCESS
           && mosquitto_loop_start(m_client) == MOSQ_ERR_SUCCESS;
}

bool MqttTestSubscriber::isSubscribed() const
{
    QMutexLocker lock(&m_mutex);
    return m_subscribed;
}

void MqttTestSubscriber::onConnect(mosquitto* aClient, void* aSelf, int aResult)
{
    auto* self = static_cast<MqttTestSubscriber*>(aSelf);
    if (aResult != 0)
        return;
    // Runs again after each successful reconnection, which renews the subscription. The broker may
    // then send retained messages once more, so one can appear several times in the list.
    const QByteArray filter = (self->m_prefix + QStringLiteral("/#")).toUtf8();
    mosquitto_subscribe(aClient, nullptr, filter.constData(), 1);
}

void MqttTestSubscriber::onSubscribe(mosquitto*, void* aSelf, int, int, const int*)
{
    auto* self = static_cast<MqttTestSubscriber*>(aSelf);
    QMutexLocker lock(&self->m_mutex);
    self->m_subscribed = true;
}

void MqttTestSubscriber::onMessage(mosquitto*, void* aSelf, const mosquitto_message* aMessage)
{
    auto* self = static_cast<MqttTestSubscriber*>(aSelf);
    // Copies topic and payload, because the library frees its message after the callback.
    Message message{QString::fromUtf8(aMessage->topic),
                    QByteArray(static_cast<const char*>(aMessage->payload), aMessage->payloadlen), aMessage->retain};
    QMutexLocker lock(&self->m_mutex);
    self->m_messages.append(message);
}

QList<MqttTestSubscriber::Message> MqttTestSubscriber::messages() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

QList<MqttTestSubscriber::Message> MqttTestSubscriber::messages(const QString& aTopic) const
{
    QList<Message> found;
    // messages() takes the lock itself; holding m_mutex here as well would deadlock, as it is not
    // recursive.
    for (const Message& message : messages()) {
        if (message.topic == aTopic)
            found.append(message);
    }
    return found;
}

MqttTestSubscriber::Samples MqttTestSubscriber::samples() const
{
    Samples result;
    // The map sorts by sequence and keeps the first arrival: messages 1, 2, 2, 3 give sequences 1,
    // 2, 3 and one duplicate. Gaps are left for the caller to find.
    std::map<quint64, QList<double>> bySequence;
    for (const Message& message : messages(m_prefix + QStringLiteral("/samples"))) {
        const QJsonObject object = QJsonDocument::fromJson(message.payload).object();
        const quint64 sequence = quint64(object.value(QStringLiteral("sequence")).toInteger());
        const QJsonArray samples = object.value(QStringLiteral("samples")).toArray();
        // A missing sequence reads as 0, so 0 counts as malformed. Such a message is skipped, and
        // problem keeps the start of the latest bad payload.
        if (sequence == 0 || samples.isEmpty() || object.value(QStringLiteral("channels")).toArray().size() != 4) {
            result.problem = QString::fromUtf8(message.payload.left(200));
            continue;
        }
        QList<double> times;
        for (const QJsonValue& sample : samples) {
            if (sample.toObject().value(QStringLiteral("values")).toArray().size() != 4)
                result.problem = QString::fromUtf8(message.payload.left(200));
            times.append(sample.toObject().value(QStringLiteral("time")).toDouble());
        }
        if (!bySequence.emplace(sequence, times).second)
            ++result.duplicates;
    }
    for (const auto& [sequence, times] : bySequence) {
        result.sequences.append(sequence);
        result.times.append(times);
    }
    return result;
}
