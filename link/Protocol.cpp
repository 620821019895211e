/*
 * Encodes commands into 6-byte frames and decodes and checks what comes back, without keeping any
 * state between calls. The command builders all end in frame(), which fixes the byte order, while
 * the packet readers pick fields at fixed offsets. Most readers trust the caller for the length,
 * so a packet should pass the footer or structure check before its fields are read. The log
 * helpers at the end turn the same bytes into text.
 */
#include "link/Protocol.h"

#include <QtEndian>

#include <array>
#include <cmath>
#include <cstring>

namespace Protocol {

namespace {

// Plain char may be signed; without the cast a byte such as 0xAA could compare as a negative
// number and never equal its constant.
quint8 byteAt(QByteArrayView data, qsizetype i)
{
    return static_cast<quint8>(data[i]);
}

// Entry n is the CRC remainder of the single byte n, worked out bit by bit from the low end. For n
// = 128, seven shifts leave 1 and the eighth gives 0x8408.
constexpr std::array<quint16, 256> makeCrcTable()
{
    std::array<quint16, 256> table{};
    for (int n = 0; n < 256; ++n) {
        quint16 c = static_cast<quint16>(n);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? static_cast<quint16>((c >> 1) ^ 0x8408) : static_cast<quint16>(c >> 1);
        table[n] = c;
    }
    return table;
}

constexpr std::array<quint16, 256> kCrcTable = makeCrcTable();

struct RateCode {
    int rate;
    quint8 code;
};

// Read in both directions by rateToCode() and codeToRate(), so each rate and each code may appear
// only once.
constexpr RateCode kRates[] = {{1000, 0}, {500, 1}, {200, 2}, {100, 3}, {50, 4}, {20, 5}, {4, 6}};

} // namespace

QByteArray frame(quint8 opcode, quint8 arg, quint8 b2, quint8 b3, quint8 b4, quint8 value)
{
    const char bytes[kCommandSize] = {char(opcode), char(arg), char(b2), char(b3), char(b4), char(value)};
    return QByteArray(bytes, kCommandSize);
}

// frame() leaves bytes 2 to 5 zero and the float then overwrites them. GAUGE_FACTOR with mask 0x01
// and 1.0 becomes 14 01 00 00 80 3f.
QByteArray floatFrame(quint8 opcode, quint8 mask, float value)
{
    QByteArray f = frame(opcode, mask);
    qToLittleEndian<float>(value, f.data() + 2);
    return f;
}

QByteArray settingsMode() { return frame(SETTINGS_MODE, 0, 0, 0, 0, 0); }
QByteArray measureMode() { return frame(MEASURE_MODE, 0, 0, 0, 0, 1); }
QByteArray stop() { return frame(STOP, 0, 0, 0, 0, 0); }
QByteArray start() { return frame(START, 0, 0, 0, 0, 1); }
QByteArray rangeSelect(quint8 mask, quint8 range) { return frame(RANGE_SELECT, mask, 0, 0, 0, range); }
QByteArray rateSelect(int rate) { return frame(RATE_SELECT, 0, 0, 0, 0, rateToCode(rate)); }
QByteArray inputType(quint8 mask, quint8 type) { return frame(INPUT_TYPE, mask, 0, 0, 0, type); }
QByteArray filterSelect(quint8 mask, quint8 filter) { return frame(FILTER_SELECT, mask, 0, 0, 0, filter); }
QByteArray sensorVoltage(quint8 value) { return frame(SENSOR_VOLTAGE, 0, 0, 0, 0, value); }
QByteArray excitation10V(bool on) { return frame(EXCITATION_10V, 0, 0, 0, 0, on ? 1 : 0); }
QByteArray sensorType(quint8 mask, quint8 type) { return frame(SENSOR_TYPE, mask, 0, 0, 0, type); }
QByteArray tare(quint8 mask, bool on) { return frame(TARE, mask, 0, 0, 0, on ? 1 : 0); }
QByteArray strainType(quint8 mask, quint8 type) { return frame(STRAIN_TYPE, mask, 0, 0, 0, type); }
QByteArray gaugeFactor(quint8 mask, float value) { return floatFrame(GAUGE_FACTOR, mask, value); }
QByteArray traverse(quint8 mask, float value) { return floatFrame(TRAVERSE, mask, value); }
QByteArray bridgeType(quint8 mask, quint8 type) { return frame(BRIDGE_TYPE, mask, 0, 0, 0, type); }
QByteArray resistor(quint8 mask, float value) { return floatFrame(RESISTOR, mask, value); }
// Unlike the other masked commands, this one also uses byte 4, for the range index; the kind goes
// into the value byte.
QByteArray calibCmd(quint8 mask, quint8 rangeIndex, quint8 kind) { return frame(CALIB_CMD, mask, 0, 0, rangeIndex, kind); }
QByteArray back(bool enterCalibration) { return frame(BACK, 0, 0, 0, 0, enterCalibration ? 1 : 0); }
QByteArray firmwareUpdate() { return frame(FIRMWARE_UPDATE, 0, 0, 0, 0, 0x55); }
QByteArray downloadConfig(quint8 value) { return frame(DOWNLOAD_CONFIG, 0, 0, 0, 0, value); }
QByteArray wake() { return frame(WAKE); }
QByteArray calibDownload() { return frame(CALIB_DOWNLOAD); }
QByteArray calibUpload() { return frame(CALIB_UPLOAD, 0, 0, 0, 0, 0xA5); }
QByteArray calibSave() { return frame(CALIB_SAVE, 0, 0, 0, 0, 0xA5); }
QByteArray statusDump() { return frame(STATUS_DUMP, 0, 0, 0, 0, 0x55); }

QByteArray frameSTOP() { return stop(); }
QByteArray frameSETTINGS() { return settingsMode(); }
QByteArray frameDOWNLOAD() { return downloadConfig(kConfigSend); }
QByteArray frameWAKE() { return wake(); }
QByteArray frameMEAS() { return measureMode(); }
QByteArray frameSTART() { return start(); }

quint8 rateToCode(int rate)
{
    for (const RateCode& r : kRates) {
        if (r.rate == rate)
            return r.code;
    }
    return 0;
}

int codeToRate(int code)
{
    for (const RateCode& r : kRates) {
        if (r.code == code)
            return r.rate;
    }
    return 0;
}

// The case for 1200 is a mode and not a rate, and passes through unchanged. From 1000 down to 100
// the batch shrinks with the rate, which keeps 50 batches a second: 1000 / 20 and 100 / 2 both
// give 50.
quint16 emissionSizeForRate(quint16 rate)
{
    switch (rate) {
    case kConfigModeEmission: return kConfigModeEmission;
    case 1000: return 20 * kPacketSize;
    case 500: return 10 * kPacketSize;
    case 200: return 4 * kPacketSize;
    case 100: return 2 * kPacketSize;
    default: return kPacketSize;
    }
}

// Starts from 0xFFFF and inverts the result, so empty data gives 0. The usual check text
// "123456789" gives 0x906E.
quint16 crc16X25(QByteArrayView data)
{
    quint16 crc = 0xFFFF;
    for (qsizetype i = 0; i < data.size(); ++i)
        crc = static_cast<quint16>((crc >> 8) ^ kCrcTable[(crc ^ byteAt(data, i)) & 0xFF]);
    return static_cast<quint16>(crc ^ 0xFFFF);
}

// The length test must come first, as it keeps the two byte reads inside the view.
bool hasPacketFooter(QByteArrayView packet)
{
    return packet.size() >= kPacketSize && byteAt(packet, kPacketFooterOffset) == kPacketFooter1
        && byteAt(packet, kPacketFooterOffset + 1) == kPacketFooter2;
}

// Channel 3 lies in bytes 12 to 15. Neither the channel nor the length is checked here.
float channelValue(QByteArrayView packet, int channel)
{
    return qFromLittleEndian<float>(packet.data() + 4 * channel);
}

// Big-endian, unlike the channel values, the sequence number and the CRC in the same packet.
quint32 packetTimestamp(QByteArrayView packet)
{
    return qFromBigEndian<quint32>(packet.data() + kPacketTimestampOffset);
}

quint16 packetSequence(QByteArrayView packet)
{
    return qFromLittleEndian<quint16>(packet.data() + kPacketSequenceOffset);
}

quint16 packetStoredCrc(QByteArrayView packet)
{
    return qFromLittleEndian<quint16>(packet.data() + kPacketCrcOffset);
}

// The CRC covers bytes 0 to 28 and is stored right behind them, in bytes 29 and 30, so it does not
// cover itself.
bool packetCrcMatches(QByteArrayView packet)
{
    return packet.size() >= kPacketSize
        && crc16X25(packet.first(kPacketCrcCoverage)) == packetStoredCrc(packet);
}

// Stops at the first fault, so the result names the lowest bad channel. The length must be exactly
// 40 here, where hasPacketFooter() also accepts longer views.
PacketCheck checkPacketStructure(QByteArrayView packet)
{
    PacketCheck check;
    if (packet.size() != kPacketSize || !hasPacketFooter(packet)) {
        check.fault = PacketFault::Structure;
        return check;
    }
    for (int ch = 0; ch < kPacketChannels; ++ch) {
        const float v = channelValue(packet, ch);
        // Has to precede the limit test: a comparison with NaN is false, so NaN would pass as
        // within the limit.
        if (!std::isfinite(v)) {
            check = {PacketFault::ChannelNotFinite, ch, v};
            return check;
        }
        if (std::fabs(v) > kChannelLimit) {
            check = {PacketFault::ChannelTooLarge, ch, v};
            return check;
        }
    }
    if (packetTimestamp(packet) == 0)
        check.fault = PacketFault::ZeroTimestamp;
    return check;
}

// The channel number is printed as stored, counting from 0. A value of 1.5e31 appears as 1.50e+31.
QString packetFaultLine(const PacketCheck& check)
{
    switch (check.fault) {
    case PacketFault::ChannelNotFinite:
        return QStringLiteral("SR VALIDATE_FAIL ch%1=NaN/Inf packet rejected").arg(check.channel);
    case PacketFault::ChannelTooLarge:
        return QStringLiteral("SR VALIDATE_FAIL ch%1=%2 exceeds limit, packet rejected")
            .arg(check.channel)
            .arg(double(check.value), 0, 'e', 2);
    case PacketFault::ZeroTimestamp:
        return QStringLiteral("SR VALIDATE_FAIL timestamp=0, packet rejected (alignment issue)");
    case PacketFault::None:
    case PacketFault::Structure:
        break;
    }
    return {};
}

// The cast wraps the difference to 16 bits, so 65535 followed by 0 gives 0, meaning nothing lost.
// From 10 to 13 it gives 2, and a repeated number gives 65535.
quint16 sequenceGap(quint16 last, quint16 current)
{
    return static_cast<quint16>(current - last - 1);
}

// A table of 2116 bytes sums to at most 539580, far inside 32 bits, so cutting to 16 bits at the
// end loses nothing more.
quint16 calibBlockChecksum(QByteArrayView table)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < table.size(); ++i)
        sum += byteAt(table, i);
    return static_cast<quint16>(sum & 0xFFFF);
}

// A sum of 0x1234 is appended as 34 12. The table length is not checked, so a table of another
// size gives a block of another size.
QByteArray calibBlock(QByteArrayView table)
{
    QByteArray block = table.toByteArray();
    const quint16 sum = calibBlockChecksum(table);
    block.append(char(sum & 0xFF));
    block.append(char(sum >> 8));
    return block;
}

// Looks at fixed offsets and not at the end of the view, so bytes after the first 2120 are
// ignored.
bool hasCalibFooter(QByteArrayView frame)
{
    return frame.size() >= kCalibFrameSize && byteAt(frame, kCalibFrameSize - 2) == kCalibFooterByte
        && byteAt(frame, kCalibFrameSize - 1) == kCalibFooterByte;
}

QString commandLogName(QByteArrayView data)
{
    // Length decides before content: from 1200 bytes on, the first byte is not taken as an opcode.
    if (data.size() >= kConfigBlockSize)
        return QStringLiteral("UPLOAD_CONFIG_BLOCK");
    if (data.size() != kCommandSize)
        return QStringLiteral("RAW_TX");
    const bool valueSet = byteAt(data, 5) != 0;
    // SETTINGS_MODE and MEASURE_MODE share one number, as do STOP and START, so each pair can have
    // only one case label and the value byte tells them apart.
    switch (byteAt(data, 0)) {
    case SETTINGS_MODE: return valueSet ? QStringLiteral("MEASURE_MODE") : QStringLiteral("SETTINGS_MODE");
    case STOP: return valueSet ? QStringLiteral("START") : QStringLiteral("STOP");
    case RANGE_SELECT: return QStringLiteral("RANGE_SELECT");
    case RATE_SELECT: return QStringLiteral("RATE_SELECT");
    case EXCITATION_10V: return QStringLiteral("EXCITATION_10V");
    case BRIDGE_TYPE: return QStringLiteral("BRIDGE_TYPE");
    case CALIB_CMD: return QStringLiteral("CALIB_CMD");
    case BACK: return QStringLiteral("BACK");
    case LED_CTRL: return QStringLiteral("LED_CTRL");
    case DOWNLOAD_CONFIG: return QStringLiteral("DOWNLOAD_CONFIG");
    case WAKE: return QStringLiteral("WAKE");
    default:
        // Opcodes without a name above show as two upper-case hex digits: RESISTOR becomes
        // CMD_0x1B and FILTER_SELECT CMD_0x06.
        return QStringLiteral("CMD_0x")
            + QString::number(byteAt(data, 0), 16).rightJustified(2, QLatin1Char('0')).toUpper();
    }
}

QString hexSpaced(QByteArrayView data)
{
    return QString::fromLatin1(data.toByteArray().toHex(' '));
}

QString logTimestamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// A WAKE frame gives the time stamp followed by " - WAKE len=6 data=34 00 00 00 00 00".
QString commandLogLine(const QDateTime& time, QByteArrayView data)
{
    return QStringLiteral("%1 - %2 len=%3 data=%4")
        .arg(logTimestamp(time), commandLogName(data))
        .arg(data.size())
        .arg(hexSpaced(data));
}

} // namespace Protocol
