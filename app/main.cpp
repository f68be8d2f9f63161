/*
 * Selects the desktop platform, then answers the command line's exit status.
 */
#include "app/CommandLine.h"
#include "desktop/Desktop.h"

int main(int argc, char** argv) {
    useDesktop();
    return runCommandLine(argc, argv);
}
