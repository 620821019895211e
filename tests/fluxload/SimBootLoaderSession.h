#pragma once

#include "sim/DeviceSimulator.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <fcntl.h>
#include <unistd.h>

// What the firmware loader tests need of the simulated device: its boot loader entered the way
// the program does it, and the boot-loader packets it received.
namespace SimBootLoaderSession {

// FIRMWARE_UPDATE written by a client that then closes the port, as the program does.
inline bool enterBootLoader(DeviceSimulator &sim)
{
    const int fd = ::open(QFile::encodeName(sim.portPath()).constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return false;
    const unsigned char frame[] = {0x2F, 0x00, 0x00, 0x00, 0x00, 0x55};
    const bool written = ::write(fd, frame, sizeof frame) == ssize_t(sizeof frame);
    ::close(fd);
    return written;
}

// Packets the boot loader took (size, checksum, data), without the single bytes it skipped.
inline QList<QByteArray> packets(const DeviceSimulator &sim)
{
    QList<QByteArray> out;
    const QList<DeviceSimulator::TranscriptEntry> entries = sim.transcript();
    for (const DeviceSimulator::TranscriptEntry &entry : entries) {
        if (entry.kind == DeviceSimulator::FrameKind::BootLoader && entry.bytes.size() >= 3)
            out.append(entry.bytes);
    }
    return out;
}

// Data sizes of the send-data packets, in order.
inline QList<int> dataPacketSizes(const DeviceSimulator &sim)
{
    QList<int> sizes;
    for (const QByteArray &packet : packets(sim)) {
        if (quint8(packet[2]) == 0x24)
            sizes.append(int(packet.size()) - 3);
    }
    return sizes;
}

inline bool receivedCommand(const DeviceSimulator &sim, quint8 command)
{
    for (const QByteArray &packet : packets(sim)) {
        if (quint8(packet[2]) == command)
            return true;
    }
    return false;
}

} // namespace SimBootLoaderSession
