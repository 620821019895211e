/*
 * Runs an influxd process of its own for a test and talks to it over HTTP. The first start picks
 * two ports and writes the configuration, launches the server, polls it until it answers and,
 * where a login is required, creates the user. Later starts reuse the same ports and folder, so
 * data survives a kill. Statements go through one query method, which unwraps the first series of
 * the JSON answer; the counting and reading methods build on it. HTTPS has to be chosen before the
 * configuration is written, because that happens once.
 */
#include "InfluxTestServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QThread>
#include <QUrlQuery>

#include <csignal>

namespace {

// Used separately for the launch, for the wait until the server answers and for its end after a
// kill.
constexpr int kStartTimeoutMs = 20000;
constexpr int kQueryTimeoutMs = 20000;

// Port 0 lets the system choose a free one. The probe closes on return, which releases the port
// for influxd; 0 is returned when listening fails.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// One HTTP exchange with the server, waited for in a local event loop.
QByteArray exchange(const QUrl& aUrl, const QByteArray& aBody, bool aPost, int* aStatus)
{
    QNetworkAccessManager network;
    QNetworkRequest request(aUrl);
    request.setTransferTimeout(kQueryTimeoutMs);
    if (aPost)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = aPost ? network.post(request, aBody) : network.get(request);
    // The test's own look at the server does not check its certificate; the writer does.
    if (aUrl.scheme() == QLatin1String("https"))
        reply->ignoreSslErrors();
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // finished() also comes after an error or a transfer timeout, so the loop ends in those cases
    // too. Without an HTTP answer the status attribute is missing and the status becomes 0.
    loop.exec();
    *aStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

} // namespace

InfluxTestServer::InfluxTestServer(const QString& aFolder, Login aLogin)
    : m_folder(aFolder)
    , m_login(aLogin)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Standard error is merged into this log, and appending keeps the output of earlier runs when
    // the server is started again.
    m_process.setStandardOutputFile(m_folder + QStringLiteral("/influxd.log"), QIODevice::Append);
}

InfluxTestServer::~InfluxTestServer()
{
    kill();
}

// Takes effect only before prepare() has written the configuration; an empty certificate means
// plain HTTP.
void InfluxTestServer::useHttps(const QString& aCertificate, const QString& aKey)
{
    m_certificate = aCertificate;
    m_key = aKey;
}

// The port is 0 until prepare() has chosen one, so addresses are usable only after that.
QString InfluxTestServer::base() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_certificate.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"))
        .arg(m_httpPort);
}

QString InfluxTestServer::writeUrl(const QString& aDatabase) const
{
    return base() + QStringLiteral("/write?db=%1").arg(aDatabase);
}

bool InfluxTestServer::prepare(QString* aError)
{
    // A restart must come back on the same ports, or clients that already hold the address would
    // lose the server.
    if (m_configured)
        return true;
    QDir().mkpath(m_folder);
    m_httpPort = freePort();
    m_rpcPort = freePort();
    // Every listener on loopback and a port of its own, so a server the package may have
    // started, or another test's, is never touched.
    const QString config = QStringLiteral("reporting-disabled = true\n"
                                          "bind-address = \"127.0.0.1:%1\"\n"
                                          "[meta]\n  dir = \"%3/meta\"\n  logging-enabled = false\n"
                                          "[data]\n  dir = \"%3/data\"\n  wal-dir = \"%3/wal\"\n"
                                          "  query-log-enabled = false\n"
                                          "[monitor]\n  store-enabled = false\n"
                                          "[subscriber]\n  enabled = false\n"
                                          "[continuous_queries]\n  enabled = false\n"
                                          "[http]\n  bind-address = \"127.0.0.1:%2\"\n  log-enabled = false\n"
                                          "  auth-enabled = %4\n"
                                          "  https-enabled = %5\n  https-certificate = \"%6\"\n"
                                          "  https-private-key = \"%7\"\n"
                                          "[logging]\n  level = \"warn\"\n  suppress-logo = true\n")
                               .arg(m_rpcPort)
                               .arg(m_httpPort)
                               .arg(m_folder, m_login == Login::Required ? QStringLiteral("true")
                                                                         : QStringLiteral("false"))
                               .arg(m_certificate.isEmpty() ? QStringLiteral("false") : QStringLiteral("true"),
                                    m_certificate, m_key);
    QFile file(m_folder + QStringLiteral("/influxd.conf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) {
        *aError = QStringLiteral("cannot write the server's configuration");
        return false;
    }
    // Set only after the file was written, so a failed attempt can be repeated.
    m_configured = true;
    return true;
}

bool InfluxTestServer::start(QString* aError)
{
    if (!prepare(aError))
        return false;
    m_process.start(QStringLiteral("influxd"), {QStringLiteral("-config"), m_folder + QStringLiteral("/influxd.conf")});
    if (!m_process.waitForStarted(kStartTimeoutMs)) {
        *aError = QStringLiteral("influxd does not start: %1").arg(m_process.errorString());
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    bool up = false;
    // Ends early when influxd exits, for instance over a bad configuration, instead of waiting out
    // the time limit.
    while (!up && clock.elapsed() < kStartTimeoutMs && m_process.state() == QProcess::Running) {
        int status = 0;
        exchange(QUrl(base() + QStringLiteral("/ping")), {}, false, &status);
        // InfluxDB answers a ping with 204 and no body; a refused connection gives 0 and leads to
        // another try.
        up = status == 204;
        if (!up)
            QThread::msleep(50);
    }
    if (!up) {
        // The server's own log goes into the error text, since it usually holds the reason.
        QFile log(m_folder + QStringLiteral("/influxd.log"));
        log.open(QIODevice::ReadOnly);
        *aError = QStringLiteral("influxd does not answer on %1: %2").arg(m_httpPort).arg(QString::fromLocal8Bit(log.readAll()));
        return false;
    }
    if (!m_prepared && m_login == Login::Required) {
        // The first user of a server with authentication on may be made without a login.
        query(QStringLiteral("CREATE USER %1 WITH PASSWORD '%2' WITH ALL PRIVILEGES")
                                             .arg(QLatin1String(kUser), QLatin1String(kPassword)),
                                         QString(), aError);
        if (aError && !aError->isEmpty())
            return false;
    }
    // From now on query() sends the login, and a later start does not create the user again.
    m_prepared = true;
    return true;
}

void InfluxTestServer::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    thaw();
    m_process.kill();
    // SIGKILL leaves influxd no orderly shutdown. Waiting for its end frees the ports and files
    // before a new start.
    m_process.waitForFinished(kStartTimeoutMs);
}

// A stopped process keeps its sockets, so clients can still connect but get no answer, unlike
// after kill(), where they are refused. The process must be running: otherwise its id is 0, and
// signalling 0 reaches the caller's own process group.
void InfluxTestServer::freeze()
{
    ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void InfluxTestServer::thaw()
{
    ::kill(pid_t(m_process.processId()), SIGCONT);
}

QJsonObject InfluxTestServer::query(const QString& aStatement, const QString& aDatabase, QString* aError) const
{
    QUrl url(base() + QStringLiteral("/query"));
    QUrlQuery parameters;
    // Times come back as integer milliseconds instead of text, which points() relies on.
    parameters.addQueryItem(QStringLiteral("epoch"), QStringLiteral("ms"));
    if (!aDatabase.isEmpty())
        parameters.addQueryItem(QStringLiteral("db"), aDatabase);
    if (m_login == Login::Required && m_prepared) {
        parameters.addQueryItem(QStringLiteral("u"), QLatin1String(kUser));
        parameters.addQueryItem(QStringLiteral("p"), QLatin1String(kPassword));
    }
    url.setQuery(parameters);
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("q"), aStatement);
    int status = 0;
    const QByteArray body = exchange(url, form.toString(QUrl::FullyEncoded).toUtf8(), true, &status);
    // A missing step in the JSON yields an empty object, so a body that is no JSON at all needs no
    // check of its own.
    const QJsonObject result = QJsonDocument::fromJson(body).object().value(QStringLiteral("results")).toArray()
                                   .at(0).toObject();
    // Failures arrive in two ways: as an HTTP status other than 200, or as an error text inside a
    // result sent with 200.
    const QString error = status != 200 ? QStringLiteral("%1 %2").arg(status).arg(QString::fromUtf8(body))
                                        : result.value(QStringLiteral("error")).toString();
    if (aError)
        *aError = error;
    // Only the first series is returned; without any match the object is empty.
    return result.value(QStringLiteral("series")).toArray().at(0).toObject();
}

// query() clears the error text on success, so an old message cannot make this fail. Unlike there,
// aError must not be null.
bool InfluxTestServer::createDatabase(const QString& aName, QString* aError)
{
    query(QStringLiteral("CREATE DATABASE \"%1\"").arg(aName), QString(), aError);
    return aError->isEmpty();
}

qint64 InfluxTestServer::count(const QString& aDatabase, const QString& aDevice) const
{
    // Every point carries every recorded channel, so counting one field counts the points.
    const QJsonObject series = query(QStringLiteral("SELECT COUNT(*) FROM korvex4 WHERE device = '%1'").arg(aDevice),
                                     aDatabase);
    // One row holding the time and then a count per field, such as [0, 5, 5]. The loop therefore
    // starts at 1 and yields 5; an empty answer yields 0.
    const QJsonArray values = series.value(QStringLiteral("values")).toArray().at(0).toArray();
    qint64 most = 0;
    for (qsizetype i = 1; i < values.size(); ++i)
        most = std::max<qint64>(most, values.at(i).toInteger());
    return most;
}

InfluxTestServer::Points InfluxTestServer::points(const QString& aDatabase, const QString& aDevice) const
{
    Points points;
    const QJsonObject series = query(QStringLiteral("SELECT * FROM korvex4 WHERE device = '%1'").arg(aDevice), aDatabase);
    for (const QJsonValue& column : series.value(QStringLiteral("columns")).toArray())
        points.columns.append(column.toString());
    for (const QJsonValue& value : series.value(QStringLiteral("values")).toArray()) {
        const QJsonArray row = value.toArray();
        points.times.append(row.at(0).toInteger());
        QList<QVariant> fields;
        // The time is kept in times, so a row's fields are one position behind the column names.
        for (qsizetype i = 1; i < row.size(); ++i)
            fields.append(row.at(i).toVariant());
        points.rows.append(fields);
    }
    return points;
}

QVariant InfluxTestServer::Points::value(qsizetype aRow, const QString& aColumn) const
{
    const qsizetype column = columns.indexOf(aColumn);
    // Column 1 is field 0 of a row. The time column at 0 and an unknown name at -1 both give an
    // invalid QVariant, as does a row out of range.
    return column > 0 ? rows.value(aRow).value(column - 1) : QVariant();
}
