#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QString>

#include <unistd.h>

// A small memory file system mounted on a folder of the test (root only, as in CI), and a
// filler file that takes its free space as a recording would. Unmounted when it goes.
class SmallDisk
{
public:
    SmallDisk(const QString& aFolder, qint64 aBytes)
        : m_folder(aFolder)
    {
        QDir().mkpath(m_folder);
        if (::geteuid() != 0)
            return;
        m_mounted = QProcess::execute(QStringLiteral("mount"),
                                      {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                       QStringLiteral("size=%1").arg(aBytes), QStringLiteral("korvex4-test"), m_folder})
                    == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    QString path(const QString& aName) const { return m_folder + QLatin1Char('/') + aName; }
    qint64 freeBytes() const { return QStorageInfo(m_folder).bytesAvailable(); }

    // Fills the disk until only aLeft bytes are free (0: until the system refuses more).
    bool fill(qint64 aLeft)
    {
        QFile filler(path(QStringLiteral("filler")));
        if (!filler.open(QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray chunk(64 * 1024, 'x');
        for (;;) {
            const qint64 room = freeBytes() - aLeft;
            if (aLeft > 0 && room <= 0)
                return true;
            const qint64 size = aLeft > 0 ? std::min<qint64>(room, chunk.size()) : chunk.size();
            if (filler.write(chunk.constData(), size) != size)
                return aLeft == 0;
        }
    }
    void empty() { QFile::remove(path(QStringLiteral("filler"))); }

private:
    QString m_folder;
    bool m_mounted = false;
};
