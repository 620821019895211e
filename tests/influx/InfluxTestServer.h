#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// Debian's influxd (1.6) on free loopback ports, with a configuration, data, WAL and meta
// folders of its own written into a folder of the test; optionally with authentication on and
// an administrator whose "user:password" is the token the writer is given. Queried over its
// HTTP API as a dashboard would.
class InfluxTestServer
{
public:
    enum class Login { Open, Required };

    InfluxTestServer(const QString& aFolder, Login aLogin = Login::Open);
    ~InfluxTestServer();

    // Serves https with this certificate and key (before prepare()).
    void useHttps(const QString& aCertificate, const QString& aKey);
    // Chooses the ports and writes the configuration, so the URL is known before it runs.
    bool prepare(QString* aError);
    // Starts the server (the first time: creates the user) and waits until it answers /ping;
    // false with the reason.
    bool start(QString* aError);
    // Ends it without warning, as a crash or a pulled cable would.
    void kill();
    // Freezes and thaws it: it accepts connections and answers nothing meanwhile, as a hung
    // server does.
    void freeze();
    void thaw();
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    quint16 port() const { return m_httpPort; }
    QString writeUrl(const QString& aDatabase) const;
    static constexpr char kUser[] = "korvex";
    static constexpr char kPassword[] = "s3cret-Token";
    static QString token() { return QStringLiteral("%1:%2").arg(QLatin1String(kUser), QLatin1String(kPassword)); }

    // Runs an InfluxQL statement; the first result's first series, or an empty object.
    QJsonObject query(const QString& aStatement, const QString& aDatabase = QString(), QString* aError = nullptr) const;
    bool createDatabase(const QString& aName, QString* aError);

    // The points of one device: millisecond times in order and each point's fields by name.
    struct Points
    {
        QStringList columns;            // "time" first
        QList<qint64> times;
        QList<QList<QVariant>> rows;    // every column but time, in the order of columns
        QVariant value(qsizetype aRow, const QString& aColumn) const;
    };
    Points points(const QString& aDatabase, const QString& aDevice) const;
    qint64 count(const QString& aDatabase, const QString& aDevice) const;

private:
    QString base() const;

    QString m_folder;
    Login m_login;
    quint16 m_httpPort = 0;
    quint16 m_rpcPort = 0;
    QString m_certificate;
    QString m_key;
    bool m_configured = false;
    bool m_prepared = false;
    QProcess m_process;
};
