#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The device's 1200-byte configuration: 150 integer slots, 65 float slots (150..214) and
// 17 text fields of 20 bytes (UTF-16LE), all little-endian.
class SimConfigBlock
{
public:
    SimConfigBlock();                               // all zero
    explicit SimConfigBlock(const QByteArray &bytes);  // must be 1200 bytes, else all zero

    static SimConfigBlock factoryDefaults(int firmwareId, quint32 deviceId);

    bool isValid() const { return m_bytes.size() == 1200; }
    const QByteArray &bytes() const { return m_bytes; }

    qint32 intSlot(int slot) const;                 // 0..149
    void setIntSlot(int slot, qint32 value);
    float floatSlot(int slot) const;                // 150..214
    void setFloatSlot(int slot, float value);
    QString text(int field) const;                  // 0..16, trailing NULs removed
    void setText(int field, const QString &text);   // cut to 10 UTF-16 code units

    // Per-channel helpers, channel index 0..3.
    int inputType(int ch) const { return intSlot(0 + ch); }
    int rangeCode(int ch) const { return intSlot(8 + ch); }
    bool enabled(int ch) const { return (intSlot(60) >> ch) & 1; }
    bool tared(int ch) const { return intSlot(20 + ch) != 0; }
    int rateCode() const { return intSlot(33); }

    friend bool operator==(const SimConfigBlock &a, const SimConfigBlock &b) { return a.m_bytes == b.m_bytes; }

private:
    QByteArray m_bytes;
};
