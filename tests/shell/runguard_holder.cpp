// Holds a RunGuard under the key given as first argument until killed or told on standard
// input: "release" releases the guard and keeps running, "quit" ends. With "--program KEY" it
// holds the key the program would take for KEY under this process's account and environment.
#include "RunGuard.h"

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    if (argc < 2)
        return 2;
    const bool asProgram = argc >= 3 && std::strcmp(argv[1], "--program") == 0;
    const QString key = QString::fromUtf8(argv[asProgram ? 2 : 1]);
    RunGuard guard(asProgram ? RunGuard::keyForThisProcess(key) : key);
    if (!guard.tryToRun()) {
        std::puts("refused");
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        if (std::strncmp(line, "release", 7) == 0) {
            guard.onRequestForShutDown();
            std::puts("released");
            std::fflush(stdout);
        } else if (std::strncmp(line, "quit", 4) == 0) {
            break;
        }
    }
    return 0;
}
