#pragma once

#include <cstdio>
#include <string>

namespace Fluxload {

// Where the tool's messages go: standard output in the program, a string in the tests.
class Console
{
public:
    virtual ~Console() = default;
    virtual void print(const std::string &text) = 0;
};

// Standard output, unbuffered, so a parent process sees every message as it is written.
class StdoutConsole : public Console
{
public:
    StdoutConsole() { std::setvbuf(stdout, nullptr, _IONBF, 0); }
    void print(const std::string &text) override { std::fwrite(text.data(), 1, text.size(), stdout); }
};

class StringConsole : public Console
{
public:
    void print(const std::string &text) override { output += text; }
    std::string output;
};

// printf-style formatting into a std::string.
std::string format(const char *pattern, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

} // namespace Fluxload
