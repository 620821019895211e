#pragma once

#include <QByteArray>
#include <QtGlobal>

class QObject;

// Lets a reader take a steady stream from a serial port on its own clock, a handful of packets
// at a time, instead of waking for every small write of the device: the port object's own
// read notification is paused and the reader takes what the driver holds on each tick.
// POSIX: the port object reads through a socket notifier of its own, which is paused here;
// the driver keeps the bytes meanwhile. Elsewhere pausing is refused and every read stays
// with the port object.
namespace SerialReadBatching {

// Pauses (aOn false) or resumes the read notification of the open port object aPort whose
// native handle is aHandle; returns whether the notification is in the asked state. Anything
// that reads through the port object may resume it: the reader then simply wakes more often.
bool setReadNotification(QObject *aPort, qintptr aHandle, bool aOn);

// Reads, without waiting, everything the driver holds for the open port aHandle into aBytes
// (appended). Returns false when the port can no longer be read (gone or failed).
bool readPending(qintptr aHandle, QByteArray &aBytes);

} // namespace SerialReadBatching
