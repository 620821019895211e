/*
 * Checks a status frame and turns its bytes into display rows by walking one table of field
 * offsets, sizes, names and notes. Numbers are read big-endian, then formatted either as decimal
 * or as a reset cause. Apart from isValidFrame, the functions that take a frame index it
 * unchecked, so it has to pass that check first.
 */
#include "calibration/DeviceStatus.h"

#include "link/Protocol.h"

#include <QVariantMap>
#include <QtEndian>

namespace {

enum class Format { Decimal, ResetCause };

struct Field
{
    int offset;
    int size;           // bytes, big-endian
    const char* name;   // UTF-8
    Format format;
    const char* note;   // UTF-8; ignored for the reset cause, whose note depends on its value
};

const char kNominalZero[] = "nominal 0";
constexpr int kFirmwareIdOffset = 3;
constexpr int kLastOperationOffset = 29;

// Row order is display order. The fields lie back to back from byte 3, after the header, to byte
// 31, just before the footer; a changed size shifts the offsets that follow.
const Field kFields[] = {
    {kFirmwareIdOffset, 2, "Firmware ID", Format::Decimal, ""},
    {5, 4, "Son reset nedeni", Format::ResetCause, ""},
    {9, 4, "SPI resync sayısı", Format::Decimal, kNominalZero},
    {13, 4, "SPI okuma timeout", Format::Decimal, kNominalZero},
    {17, 4, "TX yumuşak timeout", Format::Decimal, kNominalZero},
    {21, 4, "Yutulan SSI kesmesi", Format::Decimal, "boot/mod geçişinde artar, normal"},
    {25, 4, "Kalibrasyon yükleme reddi", Format::Decimal, kNominalZero},
    {kLastOperationOffset, 1, "Son kalibrasyon işlemi", Format::Decimal, "1=RAM'e alındı 2=ret 3=başladı 4=flash'a kaydedildi"},
    {30, 2, "Çerçeve sekans sayacı", Format::Decimal, ""},
};

constexpr int kFooterOffset = Protocol::kStatusFrameSize - 2;
constexpr quint32 kResetWatchdog = 8;
constexpr quint32 kResetSoftware = 16;
constexpr int kResetCauseDigits = 8;

quint32 bigEndian(const QByteArray& frame, int offset, int size)
{
    quint32 value = 0;
    // Bytes 0x01 0x92 give 0x0192 = 402, which is firmware 4.02. The quint8 cast stops a byte such
    // as 0x92 from being sign-extended where char is signed. A size above 4 would push the leading
    // bytes out.
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(frame[offset + i]);
    return value;
}

} // namespace

namespace DeviceStatus {

bool isValidFrame(const QByteArray& frame)
{
    // The size is compared first, so the footer is not indexed in a shorter frame.
    return frame.size() == Protocol::kStatusFrameSize
        && frame.startsWith(QByteArray(Protocol::kStatusHeader, Protocol::kStatusHeaderSize))
        && quint8(frame[kFooterOffset]) == Protocol::kStatusFooterByte
        && quint8(frame[kFooterOffset + 1]) == Protocol::kStatusFooterByte;
}

quint16 firmwareId(const QByteArray& frame)
{
    return quint16(bigEndian(frame, kFirmwareIdOffset, 2));
}

quint8 lastCalibrationOperation(const QByteArray& frame)
{
    return quint8(frame[kLastOperationOffset]);
}

QString resetCauseText(quint32 cause)
{
    // Pads to the eight hex digits of 32 bits. toUpper also raises the prefix: 16 gives
    // "0X00000010".
    return QStringLiteral("0x%1").arg(cause, kResetCauseDigits, 16, QLatin1Char('0')).toUpper();
}

QString resetCauseNote(quint32 cause)
{
    if (cause == kResetWatchdog)
        return QStringLiteral("WDT reset!");
    if (cause == kResetSoftware)
        return QStringLiteral("yazılım/flash");
    return {};
}

bool isWarning(const QString& note, const QString& value)
{
    // The note's wording decides: only rows whose note starts with kNominalZero can warn, so
    // "nominal 0" with value "3" does and a decimal row with another note does not.
    return note.startsWith(QLatin1String(kNominalZero)) && value != QLatin1String("0");
}

QVariantList rows(const QByteArray& frame)
{
    QVariantList result;
    for (const Field& field : kFields) {
        const quint32 number = bigEndian(frame, field.offset, field.size);
        const bool reset = field.format == Format::ResetCause;
        const QString value = reset ? resetCauseText(number) : QString::number(number);
        const QString note = reset ? resetCauseNote(number) : QString::fromUtf8(field.note);
        QVariantMap row;
        row.insert(QStringLiteral("name"), QString::fromUtf8(field.name));
        row.insert(QStringLiteral("value"), value);
        row.insert(QStringLiteral("note"), note);
        row.insert(QStringLiteral("warning"), isWarning(note, value));
        result.append(row);
    }
    return result;
}

} // namespace DeviceStatus
