#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// Every byte that crosses the serial link to the KORVEX-4: command frames, the blocks that
// follow some of them, and the frames the device sends back. Pure functions on byte arrays,
// so framing and validation can be checked without a port.
namespace Protocol {

// Line settings.
inline constexpr int kBaudRate = 921600;

// Sizes of everything that travels on the link.
inline constexpr int kCommandSize = 6;
inline constexpr int kPacketSize = 40;
inline constexpr int kConfigBlockSize = 1200;
inline constexpr int kCalibTableSize = 2116;    // 529 floats
inline constexpr int kCalibFrameSize = 2120;    // header + table + footer
inline constexpr int kCalibBlockSize = 2118;    // table + checksum
inline constexpr int kStatusFrameSize = 34;

// Emission size that puts the reader into configuration mode.
inline constexpr quint16 kConfigModeEmission = 1200;

// Measurement packet layout.
inline constexpr int kPacketChannels = 4;
inline constexpr int kPacketTimestampOffset = 23;
inline constexpr int kPacketSequenceOffset = 27;
inline constexpr int kPacketCrcOffset = 29;
inline constexpr int kPacketCrcCoverage = 29;    // bytes 0..28, sequence number included
inline constexpr int kPacketFooterOffset = 38;
inline constexpr quint8 kPacketFooter1 = 0xAA;
inline constexpr quint8 kPacketFooter2 = 0x55;
inline constexpr float kChannelLimit = 1.0e30f;

// Calibration table frame and status frame.
inline constexpr quint8 kCalibHeaderByte = 0xAA;   // twice
inline constexpr quint8 kCalibFooterByte = 0x55;   // twice
inline constexpr char kCalibHeader[] = "\xAA\xAA";
inline constexpr char kStatusHeader[] = "\xAA\xAA\x43";
inline constexpr int kStatusHeaderSize = 3;
inline constexpr quint8 kStatusFooterByte = 0x55;  // twice

// Firmware identifiers from this one on fill the packet CRC and sequence number.
inline constexpr uint kFirstCrcFirmware = 403;

// Channel masks of per-channel commands, channels 1 to 4.
inline constexpr quint8 kChannelMask[4] = {0x01, 0x02, 0x04, 0x08};

enum Opcode : quint8 {
    SETTINGS_MODE = 0x00,   // value 0; MEASURE_MODE is the same opcode with value 1
    MEASURE_MODE = 0x00,
    STOP = 0x01,            // value 0; START is the same opcode with value 1
    START = 0x01,
    RANGE_SELECT = 0x02,
    RATE_SELECT = 0x04,
    INPUT_TYPE = 0x05,
    FILTER_SELECT = 0x06,
    SENSOR_VOLTAGE = 0x09,
    EXCITATION_10V = 0x0B,
    SENSOR_TYPE = 0x0C,
    TARE = 0x12,
    STRAIN_TYPE = 0x13,
    GAUGE_FACTOR = 0x14,
    TRAVERSE = 0x15,
    BRIDGE_TYPE = 0x16,
    RESISTOR = 0x1B,
    CALIB_CMD = 0x2A,
    BACK = 0x2E,
    FIRMWARE_UPDATE = 0x2F,
    LED_CTRL = 0x30,
    DOWNLOAD_CONFIG = 0x31,
    WAKE = 0x34,
    CALIB_DOWNLOAD = 0x40,
    CALIB_UPLOAD = 0x41,
    CALIB_SAVE = 0x42,
    STATUS_DUMP = 0x43,
};

// Values of the DOWNLOAD_CONFIG command.
inline constexpr quint8 kConfigSend = 0;      // device sends its block
inline constexpr quint8 kConfigReceive = 1;   // block follows
inline constexpr quint8 kConfigStore = 2;     // write to permanent memory

// Calibration command kinds.
inline constexpr quint8 kCalibAdcOffset = 0;
inline constexpr quint8 kCalibAdcGain = 1;
inline constexpr quint8 kCalibCurrentSource = 2;

// --- Command frames ----------------------------------------------------------------------

QByteArray frame(quint8 opcode, quint8 arg = 0, quint8 b2 = 0, quint8 b3 = 0, quint8 b4 = 0, quint8 value = 0);
// Bytes 2..5 carry the float, little-endian.
QByteArray floatFrame(quint8 opcode, quint8 mask, float value);

QByteArray settingsMode();
QByteArray measureMode();
QByteArray stop();
QByteArray start();
QByteArray rangeSelect(quint8 mask, quint8 range);
QByteArray rateSelect(int rate);              // unknown rates go out as code 0
QByteArray inputType(quint8 mask, quint8 type);
QByteArray filterSelect(quint8 mask, quint8 filter);
QByteArray sensorVoltage(quint8 value);
QByteArray excitation10V(bool on);
QByteArray sensorType(quint8 mask, quint8 type);
QByteArray tare(quint8 mask, bool on);
QByteArray strainType(quint8 mask, quint8 type);
QByteArray gaugeFactor(quint8 mask, float value);
QByteArray traverse(quint8 mask, float value);
QByteArray bridgeType(quint8 mask, quint8 type);
QByteArray resistor(quint8 mask, float value);
QByteArray calibCmd(quint8 mask, quint8 rangeIndex, quint8 kind);
QByteArray back(bool enterCalibration);
QByteArray firmwareUpdate();
QByteArray downloadConfig(quint8 value);
QByteArray wake();
QByteArray calibDownload();
QByteArray calibUpload();
QByteArray calibSave();
QByteArray statusDump();

// The link controller's six constant frames, by the labels its log uses.
QByteArray frameSTOP();      // 01 00 00 00 00 00
QByteArray frameSETTINGS();  // 00 00 00 00 00 00
QByteArray frameDOWNLOAD();  // 31 00 00 00 00 00
QByteArray frameWAKE();      // 34 00 00 00 00 00
QByteArray frameMEAS();      // 00 00 00 00 00 01
QByteArray frameSTART();     // 01 00 00 00 00 01

// --- Rates ---------------------------------------------------------------------------------

quint8 rateToCode(int rate);   // unknown rate -> 0 (1000 per second)
int codeToRate(int code);      // unknown code -> 0, so the caller keeps its rate
// Bytes per batch the reader hands on: 1200 stays 1200, 1000/500/200/100 per second give
// 20/10/4/2 packets, any other rate one packet.
quint16 emissionSizeForRate(quint16 rate);

// --- CRC ------------------------------------------------------------------------------------

quint16 crc16X25(QByteArrayView data);

// --- Measurement packet checks ---------------------------------------------------------------

enum class PacketFault {
    None,
    Structure,      // wrong length or footer
    ChannelNotFinite,
    ChannelTooLarge,
    ZeroTimestamp,
};

struct PacketCheck {
    PacketFault fault = PacketFault::None;
    int channel = -1;        // 0..3 for channel faults
    float value = 0.0f;      // the offending channel value
    bool ok() const { return fault == PacketFault::None; }
};

bool hasPacketFooter(QByteArrayView packet);           // bytes 38, 39 (needs 40 bytes)
float channelValue(QByteArrayView packet, int channel); // channel 0..3
quint32 packetTimestamp(QByteArrayView packet);
quint16 packetSequence(QByteArrayView packet);
quint16 packetStoredCrc(QByteArrayView packet);
bool packetCrcMatches(QByteArrayView packet);
// Length, footer, channel values and time stamp, in that order; the CRC is checked apart
// because it depends on the firmware.
PacketCheck checkPacketStructure(QByteArrayView packet);
// The reader's log line for a failed structural check; empty for Structure and None.
QString packetFaultLine(const PacketCheck& check);

// Sequence distance from the last number: (s - l - 1) mod 65536.
quint16 sequenceGap(quint16 last, quint16 current);

// --- Calibration and status framing -----------------------------------------------------------

// Sum of the table bytes as unsigned bytes, modulo 65536.
quint16 calibBlockChecksum(QByteArrayView table);
// The 2118-byte block written after CALIB_UPLOAD: table + checksum, low byte first.
QByteArray calibBlock(QByteArrayView table);
bool hasCalibFooter(QByteArrayView frame);   // bytes 2118, 2119 are 0x55 0x55

// --- Command log ------------------------------------------------------------------------------

QString commandLogName(QByteArrayView data);
QString hexSpaced(QByteArrayView data);      // "aa 55 0f"
QString logTimestamp(const QDateTime& time); // "yyyy-MM-dd hh:mm:ss.zzz"
// One line of the command log, line feed excluded.
QString commandLogLine(const QDateTime& time, QByteArrayView data);

} // namespace Protocol
