#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <map>

struct mosquitto;

// Debian's mosquitto on a free loopback port, with a configuration written into a folder of
// the test: anonymous, with a password file (mosquitto_passwd), or TLS with certificates made
// by openssl. Persistence is on, so a persistent subscriber's queue survives a restart.
// AsInstalled sets nothing but the listener (and anonymous access, which a listener of its
// own turns off): every limit is the broker's default, as on a fresh Debian install.
class MqttTestBroker
{
public:
    enum class Mode { Anonymous, Password, Tls, AsInstalled };

    MqttTestBroker(const QString& aFolder, Mode aMode);
    ~MqttTestBroker();

    // Writes the configuration (and password file or certificates); false with the reason.
    bool prepare(QString* aError);
    // Starts the broker and waits until it accepts connections.
    bool start(QString* aError);
    // Ends it as an administrator would (SIGTERM: it saves its persistent sessions).
    void stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    quint16 port() const { return m_port; }
    QString caFile() const;          // the authority that signed the broker's certificate
    QString otherCaFile() const;     // an authority that did not
    static constexpr char kUser[] = "korvex";
    static constexpr char kPassword[] = "s3cret-Pass";

    static quint16 freePort();

private:
    bool run(const QString& aProgram, const QStringList& aArguments, QString* aError) const;

    QString m_folder;
    Mode m_mode;
    quint16 m_port = 0;
    QProcess m_process;
};

// A real MQTT client (libmosquitto on its own thread) subscribed with QoS 1 to everything
// below a prefix, with a persistent session so that nothing published while it was away from
// the broker is lost. Keeps every message it receives.
class MqttTestSubscriber
{
public:
    struct Message
    {
        QString topic;
        QByteArray payload;
        bool retained = false;
    };

    MqttTestSubscriber(const QString& aClientId, const QString& aPrefix, quint16 aPort);
    ~MqttTestSubscriber();

    void setLogin(const QString& aUser, const QString& aPassword);
    // Connects and subscribes; after a broker restart the library connects again by itself.
    bool start();
    bool isSubscribed() const;
    QList<Message> messages() const;
    QList<Message> messages(const QString& aTopic) const;

    // The samples topic, duplicates dropped by sequence: sequences and sample times in order.
    struct Samples
    {
        QList<quint64> sequences;
        QList<double> times;
        int duplicates = 0;
        QString problem;   // empty when every message was well formed
    };
    Samples samples() const;

private:
    static void onConnect(mosquitto* aClient, void* aSelf, int aResult);
    static void onSubscribe(mosquitto* aClient, void* aSelf, int aMid, int aCount, const int* aGranted);
    static void onMessage(mosquitto* aClient, void* aSelf, const struct mosquitto_message* aMessage);

    QString m_prefix;
    quint16 m_port;
    mosquitto* m_client = nullptr;
    mutable QMutex m_mutex;
    bool m_subscribed = false;
    QList<Message> m_messages;
};
