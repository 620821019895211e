#pragma once

#include "InfluxConstants.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// Where and how to write: the server's write endpoint, the login, TLS and the device tag.
// Two endpoints are understood: http[s]://host:port/write?db=NAME (InfluxDB 1.x and the
// servers that speak the same) and http[s]://host:port/api/v2/write?org=ORG&bucket=BUCKET.
struct InfluxTarget
{
    enum class Api { V1, V2 };

    QUrl url;                   // the endpoint as given (never with a login in it)
    Api api = Api::V1;
    QString token;              // kept in memory only; 1.x takes "user:password"
    QString caFile;             // empty with https: the system's certificate authorities
    QString deviceName;         // value of the device tag
    double catchUpSpeed = InfluxConstants::kDefaultCatchUpSpeed;   // a backlog goes out at most this many times real time

    // The endpoint with millisecond precision, as requests are sent to it.
    QUrl writeUrl() const;
    // The URL for the user and the log: never a token or a password.
    QString displayUrl() const;
    // The database (1.x) or the bucket (2.x).
    QString database() const;
    // Value of the Authorization header; empty without a token.
    QByteArray authorization() const;
    // Folder name of the spool: server, database and device, so several writers on one
    // computer keep apart.
    QString spoolName() const;

    // Parses and checks an endpoint; false with the reason. A login in the text is refused: it
    // would be seen by every user of the computer.
    static bool parseUrl(const QString& aText, InfluxTarget* aTarget, QString* aError);
};
