#pragma once

#include "fluxload/SerialLink.h"

#include <QByteArray>

// A serial port on byte arrays: reads come from a script, writes are recorded. A read past the
// end of the script fails as a timeout would.
class FakeSerialLink : public Fluxload::SerialLink
{
public:
    explicit FakeSerialLink(const QByteArray &script = {}) : input(script) {}

    bool write(const std::uint8_t *data, std::size_t size) override
    {
        written.append(reinterpret_cast<const char *>(data), qsizetype(size));
        return true;
    }

    bool read(std::uint8_t *data, std::size_t size) override
    {
        if (consumed + qsizetype(size) > input.size())
            return false;
        for (std::size_t i = 0; i < size; ++i)
            data[i] = std::uint8_t(input[consumed++]);
        return true;
    }

    QByteArray input;
    qsizetype consumed = 0;
    QByteArray written;
};
