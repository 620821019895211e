/*
 * Checks the text of a publish address and turns it into connection settings, then derives from
 * them the port, the sending pace, a printable address and a folder name. parseUrl fills a local
 * target and copies it out only after its last check, so a refused text leaves the caller's target
 * as it was. Where its errors quote the text, they pass it through withoutPassword first.
 */
#include "MqttTarget.h"

#include "MqttConstants.h"

#include <QUrl>

#include <algorithm>

int MqttTarget::effectivePort() const
{
    if (port > 0)
        return port;
    return tls ? MqttConstants::kDefaultTlsPort : MqttConstants::kDefaultPort;
}

double MqttTarget::catchUpMessagesPerSecond() const
{
    // Zero, a negative number and NaN all fail the comparison and take the default.
    const double speed = catchUpSpeed > 0.0 ? catchUpSpeed : MqttConstants::kDefaultCatchUpSpeed;
    // The bounds apply to the factor, before it is multiplied into messages a second.
    return std::clamp(speed, MqttConstants::kMinCatchUpSpeed, MqttConstants::kMaxCatchUpSpeed)
           * MqttConstants::kLiveMessagesPerSecond;
}

QString MqttTarget::displayUrl() const
{
    return QStringLiteral("%1://%2%3:%4/%5")
        .arg(tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"),
             userName.isEmpty() ? QString() : userName + QLatin1Char('@'), host)
        .arg(effectivePort())
        .arg(topicPrefix);
}

QString MqttTarget::spoolName() const
{
    QString name;
    // "lab/rig 1" becomes "lab_rig_1"; a slash must not survive, or the name would be a path of
    // several folders.
    for (const QChar c : topicPrefix)
        name += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.')) ? c : QChar(QLatin1Char('_'));
    return name.isEmpty() ? QStringLiteral("_") : name;
}

QString MqttTarget::cleanDeviceName(const QString& aName)
{
    QString name;
    // " Rig 2/b " gives "Rig_2b": inner spaces become underscores, other characters such as '/'
    // vanish. The result can be empty.
    for (const QChar c : aName.trimmed()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.'))
            name += c;
        else if (c.isSpace())
            name += QLatin1Char('_');
    }
    return name;
}

QString MqttTarget::withoutPassword(const QString& aText)
{
    // Whatever lies between the user name's colon and the last '@' may be a password, however
    // malformed the rest is.
    const qsizetype at = aText.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return aText;
    const qsizetype scheme = aText.indexOf(QLatin1String("://"));
    const qsizetype start = scheme >= 0 && scheme < at ? scheme + 3 : 0;
    const qsizetype colon = aText.indexOf(QLatin1Char(':'), start);
    if (colon < 0 || colon > at)
        return aText;
    return aText.left(colon + 1) + QStringLiteral("***") + aText.mid(at);
}

bool MqttTarget::parseUrl(const QString& aText, MqttTarget* aTarget, QString* aError)
{
    const QUrl url(aText, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts"))) {
        *aError = QStringLiteral("--publish takes mqtt[s]://[user@]host[:port]/prefix (got \"%1\")")
                      .arg(withoutPassword(aText));
        return false;
    }
    if (!url.password().isEmpty()) {
        *aError = QStringLiteral("--publish must not carry a password: give it in %1 or with --password-file")
                      .arg(QLatin1String(MqttConstants::kPasswordVariable));
        return false;
    }
    // Fields the address does not carry (caFile, password, catchUpSpeed) keep their defaults here
    // and overwrite the caller's on success, so they have to be set after parsing.
    MqttTarget target;
    target.tls = scheme == QLatin1String("mqtts");
    target.host = url.host();
    target.port = url.port(0);
    target.userName = url.userName();
    // The path starts with a slash that is not part of the prefix: "/lab/rig//" ends up as
    // "lab/rig", and a bare "/" as an empty prefix, which is refused below.
    target.topicPrefix = url.path().mid(1);
    while (target.topicPrefix.endsWith(QLatin1Char('/')))
        target.topicPrefix.chop(1);
    // '+' and '#' are MQTT's wildcards for subscribing; a topic that is published to may not
    // contain them.
    if (target.host.isEmpty() || target.topicPrefix.isEmpty() || target.topicPrefix.contains(QLatin1Char('+'))
        || target.topicPrefix.contains(QLatin1Char('#'))) {
        *aError = QStringLiteral("--publish needs a host and a topic prefix without + or #: "
                                 "mqtt[s]://[user@]host[:port]/prefix (got \"%1\")")
                      .arg(withoutPassword(aText));
        return false;
    }
    *aTarget = target;
    return true;
}
