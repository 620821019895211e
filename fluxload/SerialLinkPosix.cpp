/*
 * Opens a POSIX serial port in raw mode, 8 data bits, no parity, one stop bit, and moves whole
 * buffers over it within time limits. openSerialLink looks up the speed code, opens and locks the
 * device, sets the line and hands the descriptor to a PosixSerialLink, which closes it on
 * destruction. Transfers try the system call first and wait in poll only when nothing moved. A
 * failed opening gives a null pointer, a failed transfer false.
 */
#if !defined(_WIN32)

#include "fluxload/SerialLink.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace Fluxload {

namespace {

using Clock = std::chrono::steady_clock;

struct BaudCode
{
    std::uint32_t rate;
    speed_t code;
};

// termios takes speed codes, not plain numbers. The two highest rates are listed only where the
// system headers define them; elsewhere they are refused like any unlisted rate.
const BaudCode BaudCodes[] = {
    {1200, B1200},       {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},
    {38400, B38400},     {57600, B57600},     {115200, B115200},   {230400, B230400},
#if defined(B460800)
    {460800, B460800},
#endif
#if defined(B921600)
    {921600, B921600},
#endif
};

bool baudCode(std::uint32_t rate, speed_t *code)
{
    for (const BaudCode &entry : BaudCodes) {
        if (entry.rate == rate) {
            *code = entry.code;
            return true;
        }
    }
    return false;
}

// Clamped at 0 because poll takes a negative timeout as waiting without end; with 0 it still
// checks the port once.
int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Waits for the descriptor to become ready; false when the time ran out or the port failed.
bool waitFor(int fd, short events, int timeoutMs)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A hang-up or error alone also wakes poll; without the wanted event it counts as failure.
        return (p.revents & events) != 0;
    }
}

class PosixSerialLink : public SerialLink
{
public:
    PosixSerialLink(int fd, const SerialTimeouts &timeouts) : m_fd(fd), m_timeouts(timeouts) {}
    ~PosixSerialLink() override { ::close(m_fd); }

    bool write(const std::uint8_t *data, std::size_t size) override
    {
        // The time allowed grows with the size: 2 ms per byte and a constant of 50 give 10 bytes
        // 70 ms.
        const auto deadline = Clock::now()
            + std::chrono::milliseconds(std::uint64_t(m_timeouts.writePerByteMs) * size + m_timeouts.writeConstantMs);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, size - done);
            if (n > 0) {
                done += std::size_t(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (!waitFor(m_fd, POLLOUT, remainingMs(deadline)))
                return false;
        }
        return true;
    }

    // True only when the whole size has arrived. After false, bytes already received are gone from
    // the port and may fill the start of the buffer.
    bool read(std::uint8_t *data, std::size_t size) override
    {
        const auto deadline = Clock::now()
            + std::chrono::milliseconds(std::uint64_t(m_timeouts.readPerByteMs) * size + m_timeouts.readConstantMs);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(m_fd, data + done, size - done);
            if (n > 0) {
                done += std::size_t(n);
                continue;
            }
            // Raw mode without a minimum count: 0 means nothing has arrived yet.
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
            int waitMs = remainingMs(deadline);
            // Once a byte has arrived the gap limit applies too: with 500 ms left and an interval
            // of 100, a silence of 100 ms ends the read.
            if (done > 0 && int(m_timeouts.readIntervalMs) < waitMs)
                waitMs = int(m_timeouts.readIntervalMs);
            if (!waitFor(m_fd, POLLIN, waitMs))
                return false;
        }
        return true;
    }

private:
    int m_fd;
    SerialTimeouts m_timeouts;
};

} // namespace

std::unique_ptr<SerialLink> openSerialLink(const std::string &devicePath, std::uint32_t baudRate,
                                           const SerialTimeouts &timeouts)
{
    speed_t speed = 0;
    if (!baudCode(baudRate, &speed))
        return nullptr;
    // Non-blocking, so that every read and write is bounded by the timeouts above.
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // Until the link object exists nothing else closes the descriptor, so a failure after open
    // must leave through here.
    auto fail = [fd] {
        ::close(fd);
        return nullptr;
    };
    // Not shared: no other process may open or lock the port while we write the image.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0)
        return fail();
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return fail();
    // Bytes must arrive unaltered: with ICRNL left on, 0x0D would turn into 0x0A, and IXON would
    // take 0x11 and 0x13 as flow control.
    tio.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    tio.c_oflag &= ~tcflag_t(OPOST);
    tio.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    // Lets read return at once with whatever is there, so that the waiting is left to poll.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 || ::tcsetattr(fd, TCSANOW, &tio) != 0)
        return fail();
    // DTR on where the port has modem lines; a pseudo-terminal has none.
    const int dtr = TIOCM_DTR;
    ::ioctl(fd, TIOCMBIS, &dtr);
    return std::make_unique<PosixSerialLink>(fd, timeouts);
}

} // namespace Fluxload

#endif
