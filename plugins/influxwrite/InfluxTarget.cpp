/*
 * Turns the text of an --influx endpoint into a checked target and derives from it what a writer
 * needs: request URL, Authorization header, database name and spool folder name. parseUrl() is the
 * gate: it refuses logins, unknown paths and missing parameters, and the other methods rely on the
 * url and api it sets. Token, CA file and device name are left to the caller, who fills them in
 * afterwards. Text repeated in an error message goes through shown() first.
 */
#include "InfluxTarget.h"

#include "InfluxConstants.h"

#include <QUrlQuery>

namespace {

constexpr char kV1Path[] = "/write";
constexpr char kV2Path[] = "/api/v2/write";

// shown() masks these parameters and parseUrl() refuses them, so a name added here takes effect in
// both.
constexpr const char* kSecretParameters[] = {"u", "p", "token"};

// The text of a URL as it may be repeated in a message: without a login or a password.
QString shown(const QString& aText)
{
    // Text that cannot be read as a URL is not repeated at all, because a login in it could not be
    // located and cut out.
    QUrl url(aText.trimmed());
    if (!url.isValid())
        return QStringLiteral("(not a URL)");
    QUrlQuery query(url);
    for (const char* secret : kSecretParameters) {
        if (query.hasQueryItem(QLatin1String(secret))) {
            // Removing and adding again moves the item to the end and merges repeated ones:
            // /write?p=abc&db=lab becomes /write?db=lab&p=...
            query.removeAllQueryItems(QLatin1String(secret));
            query.addQueryItem(QLatin1String(secret), QStringLiteral("..."));
        }
    }
    url.setQuery(query);
    return url.toString(QUrl::RemoveUserInfo);
}

QString usageText(const QString& aText)
{
    return QStringLiteral("--influx takes http[s]://host:port/write?db=NAME or "
                          "http[s]://host:port/api/v2/write?org=ORG&bucket=BUCKET (got \"%1\")")
        .arg(shown(aText));
}

} // namespace

QUrl InfluxTarget::writeUrl() const
{
    QUrl endpoint = url;
    QUrlQuery query(endpoint);
    // parseUrl() lets an empty "precision=" through, so the old item goes first; otherwise the
    // request would carry the parameter twice.
    query.removeAllQueryItems(QStringLiteral("precision"));
    query.addQueryItem(QStringLiteral("precision"), QLatin1String(InfluxConstants::kPrecision));
    endpoint.setQuery(query);
    return endpoint;
}

QString InfluxTarget::displayUrl() const
{
    return url.toString(QUrl::RemoveUserInfo);
}

QString InfluxTarget::database() const
{
    const QUrlQuery query(url);
    // Decoded fully, so a bucket given as my%20data comes back as "my data".
    return query.queryItemValue(api == Api::V1 ? QStringLiteral("db") : QStringLiteral("bucket"),
                                QUrl::FullyDecoded);
}

// With the 1.x endpoint "user:pass" becomes "Basic dXNlcjpwYXNz"; a token without a colon, and
// whatever is given for 2.x, goes out behind "Token ".
QByteArray InfluxTarget::authorization() const
{
    if (token.isEmpty())
        return {};
    // 1.x servers before 1.8 know only their own login, which they take as basic authentication.
    if (api == Api::V1 && token.contains(QLatin1Char(':')))
        return "Basic " + token.toUtf8().toBase64();
    return "Token " + token.toUtf8();
}

QString InfluxTarget::spoolName() const
{
    // Host "localhost", port 8086, database "lab" and device "rig 1" give
    // "localhost_8086_lab_rig_1". A URL without a port counts as port 0. Replacing other
    // characters keeps a slash in a database name from making a sub-folder.
    const QString text = QStringLiteral("%1_%2_%3_%4").arg(url.host()).arg(url.port(0)).arg(database(), deviceName);
    QString name;
    for (const QChar c : text)
        name += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.')) ? c : QChar(QLatin1Char('_'));
    return name;
}

bool InfluxTarget::parseUrl(const QString& aText, InfluxTarget* aTarget, QString* aError)
{
    const QUrl url(aText.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty()) {
        *aError = usageText(aText);
        return false;
    }
    if (!url.userInfo().isEmpty()) {
        *aError = QStringLiteral("--influx must not carry a login: give the token in %1 or with --token-file")
                      .arg(QLatin1String(InfluxConstants::kTokenVariable));
        return false;
    }
    const QUrlQuery query(url);
    // The presence of the parameter is enough: "u=" without a value is refused too.
    for (const char* secret : kSecretParameters) {
        if (query.hasQueryItem(QLatin1String(secret))) {
            *aError = QStringLiteral("--influx must not carry a login (%1=): give the token in %2 or with --token-file")
                          .arg(QLatin1String(secret), QLatin1String(InfluxConstants::kTokenVariable));
            return false;
        }
    }
    const QString precision = query.queryItemValue(QStringLiteral("precision"));
    if (!precision.isEmpty() && precision != QLatin1String(InfluxConstants::kPrecision)) {
        *aError = QStringLiteral("--influx writes milliseconds: leave out precision=%1 (got \"%2\")").arg(precision, shown(aText));
        return false;
    }

    // Built aside and copied at the end, so a failure leaves *aTarget untouched. Success
    // overwrites all of it, with token, caFile and deviceName at their defaults: callers set those
    // after this call.
    InfluxTarget target;
    QString path = url.path();
    // For the comparison "/write/" counts as "/write"; the url kept is the one given.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String(kV1Path)) {
        target.api = Api::V1;
        if (query.queryItemValue(QStringLiteral("db")).isEmpty()) {
            *aError = QStringLiteral("--influx needs the database: http[s]://host:port/write?db=NAME (got \"%1\")")
                          .arg(shown(aText));
            return false;
        }
    } else if (path == QLatin1String(kV2Path)) {
        target.api = Api::V2;
        if (query.queryItemValue(QStringLiteral("bucket")).isEmpty()
            || (query.queryItemValue(QStringLiteral("org")).isEmpty()
                && query.queryItemValue(QStringLiteral("orgID")).isEmpty())) {
            *aError = QStringLiteral("--influx needs the organisation and the bucket: "
                                     "http[s]://host:port/api/v2/write?org=ORG&bucket=BUCKET (got \"%1\")")
                          .arg(shown(aText));
            return false;
        }
    } else {
        *aError = usageText(aText);
        return false;
    }
    target.url = url;
    *aTarget = target;
    return true;
}
