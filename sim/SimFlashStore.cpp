/*
 * Keeps the configuration block and calibration table in one checksummed file and derives a
 * calibration table from a device id. save and load share a fixed layout: magic at byte 0, version
 * at 8, configuration at 12, table at 1212, CRC last, so a layout change must be made in both.
 * save does not consult mayOverwrite; a caller that cares about foreign files has to ask first.
 */
#include "sim/SimFlashStore.h"

#include "sim/SimCodec.h"
#include "sim/SimProtocol.h"

#include <QFile>
#include <QSaveFile>

using namespace SimProtocol;

namespace {

const QByteArray Magic("KX4FLASH");
constexpr quint32 FormatVersion = 1;
constexpr int FileSize = 8 + 4 + ConfigBlockSize + CalibTableBytes + 2;

} // namespace

bool SimFlashStore::load(const QString &path, QByteArray *config, QVector<float> *calibration, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    // A valid file has 3330 bytes; asking for one more makes a longer file fail the size test.
    const QByteArray data = file.read(FileSize + 1);
    // The size goes first, since the version read and the indexing below rely on the full length.
    if (data.size() != FileSize || !data.startsWith(Magic) || SimCodec::u32LE(data.constData() + 8) != FormatVersion) {
        *error = QStringLiteral("%1 is not a permanent-memory file").arg(path);
        return false;
    }
    const quint16 stored = quint16(quint8(data[FileSize - 2]) | (quint8(data[FileSize - 1]) << 8));
    if (SimCodec::crc16X25(data.constData(), FileSize - 2) != stored) {
        *error = QStringLiteral("%1 is damaged").arg(path);
        return false;
    }
    *config = data.mid(12, ConfigBlockSize);
    *calibration = SimCodec::tableFromBytes(data.mid(12 + ConfigBlockSize, CalibTableBytes));
    return true;
}

bool SimFlashStore::mayOverwrite(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A non-empty file shorter than the magic compares unequal and is refused.
    const QByteArray head = file.read(Magic.size());
    return head.isEmpty() || head == Magic;
}

bool SimFlashStore::save(const QString &path, const QByteArray &config, const QVector<float> &calibration, QString *error)
{
    QByteArray data = Magic;
    QByteArray version(4, '\0');
    SimCodec::putU32LE(version.data(), FormatVersion);
    data.append(version).append(config).append(SimCodec::tableBytes(calibration));
    const quint16 crc = SimCodec::crc16X25(data);
    data.append(char(crc & 0xFF)).append(char(crc >> 8));
    // QSaveFile replaces the old file only in commit(), so a failed write leaves the previous
    // contents in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

QVector<float> SimFlashStore::factoryCalibration(quint32 deviceId)
{
    QVector<float> t(CalibFloatCount, 0.0f);
    quint32 s = deviceId * 2654435761u + 1;
    auto jitter = [&s]() {
        s = s * 1664525u + 1013904223u;
        // The high half of s is folded into 0..2000: 65535 % 2001 = 1503, which gives 0.503.
        return float(int(s >> 16) % 2001 - 1000) / 1000.0f;   // -1..1
    };
    // Every jitter() call advances s, so reordering these loops changes the table a given id
    // yields.
    for (int i = 0; i < 252; ++i) {
        t[CalibOffsetFirst + i] = 2.0e-6f * jitter();
        t[CalibGainFirst + i] = 1.0f + 3.0e-4f * jitter();
    }
    for (int i = 0; i < 8; ++i)
        t[CalibCurrentFirst + i] = 1.0e-3f * (1.0f + 2.0e-3f * jitter());   // amperes
    for (int i = 0; i < 16; ++i)
        t[CalibDacFirst + i] = float(i * 4095) / 15.0f + jitter();
    t[CalibStateIndex] = 7.0f;   // offset, gain and current source calibrated
    return t;
}
