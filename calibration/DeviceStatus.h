#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>

// The device's 34-byte status frame: its check and the rows of the service table (name,
// value, note). The row names and notes are the device service texts, shown untranslated.
// Pure code on byte arrays.
namespace DeviceStatus {

// Exactly 34 bytes with the header 0xAA 0xAA 0x43 and the footer 0x55 0x55.
bool isValidFrame(const QByteArray& frame);

quint16 firmwareId(const QByteArray& frame);
quint8 lastCalibrationOperation(const QByteArray& frame);

// One map per field in frame order, with the texts "name", "value" and "note", and "warning"
// (bool): the value of a counter that should stay 0 is not 0.
QVariantList rows(const QByteArray& frame);

// "0X00000008" for 8.
QString resetCauseText(quint32 cause);
QString resetCauseNote(quint32 cause);
bool isWarning(const QString& note, const QString& value);

} // namespace DeviceStatus
