#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

// The device's own encoders: CRC, measurement packet, calibration frame and block, status
// frame and boot-loader packets. Kept apart from the program's link code on purpose, so that
// the two sides of every test are independent implementations.
class SimCodec
{
public:
    struct Packet
    {
        float values[4] = {0, 0, 0, 0};
        qint16 auxFixed = 0;   // 8.8 fixed point, board temperature
        float auxFloat = 0;    // supply voltage
        quint8 status = 0;
        quint32 stamp = 0;
        quint16 sequence = 0;
        bool withCrc = true;   // false: bytes 27..30 carry filler instead (old firmware)
        quint32 filler = 0;    // what old firmware leaves in bytes 27..30
        quint16 crcXor = 0;    // non-zero spoils the CRC on purpose
    };

    struct StatusFields
    {
        quint16 firmwareId = 0;
        quint32 resetCause = 0;
        quint32 spiResync = 0;
        quint32 spiReadTimeout = 0;
        quint32 txSoftTimeout = 0;
        quint32 swallowedSsi = 0;
        quint32 calibrationRejects = 0;
        quint8 lastCalibrationOp = 0;
        quint16 frameSequence = 0;
    };

    static quint16 crc16X25(const char *data, int length);
    static quint16 crc16X25(const QByteArray &data) { return crc16X25(data.constData(), int(data.size())); }

    static QByteArray encodePacket(const Packet &packet);

    static QByteArray tableBytes(const QVector<float> &table);            // 529 floats -> 2116 bytes
    static QVector<float> tableFromBytes(const QByteArray &bytes);        // 2116 bytes -> 529 floats
    static quint16 calibrationChecksum(const char *data, int length);     // byte sum modulo 65536
    static QByteArray calibrationFrame(const QVector<float> &table);      // 2120 bytes
    // Checks a 2118-byte upload block; fills table when the checksum matches.
    static bool decodeCalibrationBlock(const QByteArray &block, QVector<float> *table);

    static QByteArray statusFrame(const StatusFields &fields);           // 34 bytes

    static QByteArray bootLoaderPacket(const QByteArray &data);          // size, checksum, data

    static void putFloatLE(char *at, float value);
    static float floatLE(const char *at);
    static void putU32LE(char *at, quint32 value);
    static quint32 u32LE(const char *at);
    static void putU32BE(char *at, quint32 value);
    static void putU16BE(char *at, quint16 value);
};
