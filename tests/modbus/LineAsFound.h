#pragma once
// A serial line's settings as another program on the same device sees
// them, for the tests of a line given back as the station found it; and
// such a program itself: a plain libmodbus master.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <modbus.h>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

// The settings of the line behind device, read through a descriptor of
// our own; nothing when it does not open.
inline std::optional<termios> ReadLineSettings(const std::string& device)
{
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        ADD_FAILURE() << device << ": " << std::strerror(errno);
        return std::nullopt;
    }
    termios tio{};
    const bool read = tcgetattr(fd, &tio) == 0;
    ::close(fd);
    if (!read) {
        ADD_FAILURE() << device << ": tcgetattr: " << std::strerror(errno);
        return std::nullopt;
    }
    return tio;
}

// Whether two readings agree in every setting a program can make; the
// failure names each one that differs.
inline ::testing::AssertionResult SameLineSettings(const termios& expected, const termios& actual)
{
    std::ostringstream differs;
    differs << std::hex;
    auto compare = [&](const char* name, unsigned long e, unsigned long a) {
        if (e != a)
            differs << "\n  " << name << ": 0x" << e << " expected, 0x" << a << " found";
    };
    compare("c_iflag", expected.c_iflag, actual.c_iflag);
    compare("c_oflag", expected.c_oflag, actual.c_oflag);
    compare("c_cflag", expected.c_cflag, actual.c_cflag);
    compare("c_lflag", expected.c_lflag, actual.c_lflag);
    compare("c_line", expected.c_line, actual.c_line);
    compare("input speed", cfgetispeed(&expected), cfgetispeed(&actual));
    compare("output speed", cfgetospeed(&expected), cfgetospeed(&actual));
    for (size_t k = 0; k < NCCS; ++k) {
        const std::string name = "c_cc[" + std::to_string(k) + "]";
        compare(name.c_str(), expected.c_cc[k], actual.c_cc[k]);
    }
    if (differs.str().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the line's settings differ:" << differs.str();
}

// Another Modbus program on the line: a libmodbus master of its own that
// opens device at 38400 baud, 8 data bits, even parity, 1 stop bit, and
// reads holding register reg of station 1. The value as text, or where and
// why it failed.
inline std::string PlainMasterReads(const std::string& device, int reg)
{
    modbus_t* ctx = modbus_new_rtu(device.c_str(), 38400, 'E', 8, 1);
    if (!ctx)
        return std::string("new: ") + modbus_strerror(errno);
    std::string result;
    uint16_t value = 0;
    if (modbus_connect(ctx) != 0) {
        result = std::string("connect: ") + modbus_strerror(errno);
    } else {
        modbus_set_slave(ctx, 1);
        modbus_set_response_timeout(ctx, 2, 0);
        result = modbus_read_registers(ctx, reg - 1, 1, &value) == 1
                     ? std::to_string(int16_t(value))
                     : std::string("read: ") + modbus_strerror(errno);
        modbus_close(ctx);
    }
    modbus_free(ctx);
    return result;
}

} // namespace testsupport
