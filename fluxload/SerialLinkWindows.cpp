/*
 * Opens a serial port through Win32 and moves whole buffers over it. openSerialLink sets the line
 * and gives the timeouts to the driver, so the link keeps no clock and issues one blocking call
 * per transfer. The handle belongs to openSerialLink until a WindowsSerialLink takes it over and
 * closes it on destruction.
 */
#if defined(_WIN32)

#include "fluxload/SerialLink.h"

#include <windows.h>

namespace Fluxload {

namespace {

class WindowsSerialLink : public SerialLink
{
public:
    explicit WindowsSerialLink(HANDLE handle) : m_handle(handle) {}
    ~WindowsSerialLink() override { CloseHandle(m_handle); }

    bool write(const std::uint8_t *data, std::size_t size) override
    {
        DWORD written = 0;
        return WriteFile(m_handle, data, DWORD(size), &written, nullptr) && written == DWORD(size);
    }

    bool read(std::uint8_t *data, std::size_t size) override
    {
        DWORD got = 0;
        // A read that runs out of time still succeeds, with fewer bytes, so only the count shows
        // it.
        return ReadFile(m_handle, data, DWORD(size), &got, nullptr) && got == DWORD(size);
    }

private:
    HANDLE m_handle;
};

} // namespace

std::unique_ptr<SerialLink> openSerialLink(const std::string &devicePath, std::uint32_t baudRate,
                                           const SerialTimeouts &timeouts)
{
    // Share mode 0 keeps others from opening the port while the handle lives. Without the
    // overlapped flag the transfers block and can pass a null OVERLAPPED.
    HANDLE handle = CreateFileA(devicePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    DCB dcb;
    ZeroMemory(&dcb, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    COMMTIMEOUTS commTimeouts;
    ZeroMemory(&commTimeouts, sizeof commTimeouts);
    bool ok = GetCommState(handle, &dcb) != 0;
    if (ok) {
        // Only these fields change; RTS control and the rest stay as the system had them.
        dcb.BaudRate = baudRate;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fAbortOnError = TRUE;
        ok = SetCommState(handle, &dcb) != 0;
    }
    ok = ok && GetCommTimeouts(handle, &commTimeouts) != 0;
    if (ok) {
        // The interval limits the gap between two bytes once the first has arrived; multiplier
        // times size plus constant limits the whole call.
        commTimeouts.ReadIntervalTimeout = timeouts.readIntervalMs;
        commTimeouts.ReadTotalTimeoutMultiplier = timeouts.readPerByteMs;
        commTimeouts.ReadTotalTimeoutConstant = timeouts.readConstantMs;
        commTimeouts.WriteTotalTimeoutMultiplier = timeouts.writePerByteMs;
        commTimeouts.WriteTotalTimeoutConstant = timeouts.writeConstantMs;
        ok = SetCommTimeouts(handle, &commTimeouts) != 0;
    }
    if (!ok) {
        CloseHandle(handle);
        return nullptr;
    }
    return std::make_unique<WindowsSerialLink>(handle);
}

} // namespace Fluxload

#endif
