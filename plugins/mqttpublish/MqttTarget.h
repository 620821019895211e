#pragma once

#include <QString>

// Where and how to publish: the broker, the login, TLS and the topic prefix.
struct MqttTarget
{
    QString host;
    int port = 0;               // 0: 1883, or 8883 with TLS
    bool tls = false;
    QString caFile;             // empty with TLS: the system's certificate authorities
    QString userName;
    QString password;           // kept in memory only
    QString topicPrefix;
    double catchUpSpeed = 0.0;  // a backlog's pace, times real time; 0: the default

    int effectivePort() const;
    // The pace a backlog is sent at, within its bounds, in messages a second.
    double catchUpMessagesPerSecond() const;
    // "mqtt://user@host:port/prefix", without the password.
    QString displayUrl() const;
    // Folder name of the prefix's spool: several publishers on one computer keep apart.
    QString spoolName() const;

    // Parses mqtt[s]://[user@]host[:port]/prefix; false with the reason. A password in the
    // text is refused: it would be seen by every user of the computer.
    static bool parseUrl(const QString& aText, MqttTarget* aTarget, QString* aError);
    // The text with whatever could be a password in it replaced by "***", for messages.
    static QString withoutPassword(const QString& aText);
    // The device name part of the default prefix: letters, digits, '-', '_' and '.' only.
    static QString cleanDeviceName(const QString& aName);
};
