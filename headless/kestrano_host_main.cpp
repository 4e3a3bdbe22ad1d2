// kestrano-host: runs host scripts against a module, lists a module's servers,
// and inspects and checks frame files.
#include <iostream>

#include "headless/host_command_line.h"

int main(int argc, char **argv) {
    const int status = kestrano::headless::runHostCommandLine(argc, argv, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
