#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QSerialPort>
#include <QString>

// The host end for the simulator's own tests: a QSerialPort on the simulator's link,
// opened the way the program opens it.
class SimTestPort
{
public:
    bool open(const QString &path)
    {
        m_port.setPortName(path);
        if (!m_port.open(QIODevice::ReadWrite))
            return false;
        m_port.setBaudRate(921600);
        m_port.setDataBits(QSerialPort::Data8);
        m_port.setParity(QSerialPort::NoParity);
        m_port.setStopBits(QSerialPort::OneStop);
        m_port.setFlowControl(QSerialPort::NoFlowControl);
        return true;
    }

    void send(const QByteArray &bytes)
    {
        m_port.write(bytes);
        m_port.waitForBytesWritten(1000);
    }

    void send(std::initializer_list<int> frame)
    {
        QByteArray bytes;
        for (int b : frame)
            bytes.append(char(b));
        send(bytes);
    }

    // Reads until count bytes arrived or the deadline passed.
    QByteArray read(int count, int timeoutMs = 3000)
    {
        QByteArray out;
        QDeadlineTimer deadline(timeoutMs);
        while (out.size() < count && !deadline.hasExpired()) {
            if (m_port.bytesAvailable() == 0 && !m_port.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                break;
            out.append(m_port.read(count - out.size()));
        }
        return out;
    }

    // Discards whatever arrives until the line has been quiet for quietMs.
    void drain(int quietMs = 100)
    {
        m_port.readAll();
        while (m_port.waitForReadyRead(quietMs))
            m_port.readAll();
    }

    QSerialPort &port() { return m_port; }

private:
    QSerialPort m_port;
};
