#pragma once

#include <QByteArray>
#include <QString>

// The device end of the cable: the master side of a pseudo-terminal, published as a stable
// symlink to its slave. Not thread-safe; SimEngine serialises every call.
class SimPty
{
public:
    explicit SimPty(const QString &linkPath);
    ~SimPty();
    SimPty(const SimPty &) = delete;
    SimPty &operator=(const SimPty &) = delete;

    bool open(QString *error);     // a new pty in raw mode; the link points at its slave
    void close();                  // master closed, link removed
    bool isOpen() const { return m_master >= 0; }
    QString linkPath() const { return m_linkPath; }
    QString slavePath() const { return m_slavePath; }

    // Points the link at a file that exists but is no terminal, so opening it fails, or back.
    bool setUnopenable(bool on, QString *error);

    bool clientOpen() const;           // some process holds the slave open
    QByteArray readAvailable();        // what the client wrote, never blocks
    qint64 write(const char *data, qint64 size);  // bytes accepted (0 when full), -1 on error
    void discardClientInput();         // drop what the client left unread when it closed

private:
    bool pointLinkAt(const QString &target, QString *error);
    void removeLink();
    QString unopenablePath() const { return m_linkPath + QStringLiteral(".unavailable"); }

    QString m_linkPath;
    QString m_slavePath;
    int m_master = -1;
    bool m_unopenable = false;
};
