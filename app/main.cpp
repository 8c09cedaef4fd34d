/*
 * Passes the command-line tail to the start-up code and runs the message loop only on
 * kStillRunning; any other value is the exit code.
 */
#include <windows.h>

#include "app/command_line.h"
#include "app/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    int exitCode = StartTarvok(instance, CommandLineTail(GetCommandLineA()), StartupShowCommand());
    if (exitCode != kStillRunning)
        return exitCode;
    return RunMessageLoop();
}
