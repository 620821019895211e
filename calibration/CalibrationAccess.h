#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The passwords that unlock the calibration page. A setting of its own, kept apart from the
// settings store and from configuration files, that holds only salted PBKDF2-SHA256 hashes.
// Without a stored setting the two shipped passwords apply, which are built in as hashes too.
// What the user types is lower-cased and compared as it is, without trimming.
class CalibrationAccess
{
public:
    struct Entry
    {
        QByteArray salt;
        QByteArray hash;
        int iterations = 0;
    };

    // Reads the stored setting; a missing or unreadable one leaves the shipped passwords.
    explicit CalibrationAccess(const QString& storePath = defaultStorePath());

    bool accepts(const QString& typed) const;
    // Replaces the accepted passwords (lower-cased, fresh salts) and writes the setting.
    bool store(const QStringList& passwords);

    QList<Entry> entries() const { return m_entries; }
    QString storePath() const { return m_storePath; }

    // The program's configuration folder of the operating system, not the Documents folder.
    static QString defaultStorePath();
    static QList<Entry> shippedEntries();
    static Entry makeEntry(const QString& password);
    static QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                                   int length);

private:
    QString m_storePath;
    QList<Entry> m_entries;
};
