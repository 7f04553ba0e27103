#pragma once

// Start-up timing on request: with the environment variable
// VENDRA_STARTUP_TIME set, the program prints "mapped <seconds since the
// process started> cpu <processor seconds used so far>" on standard output
// once its main window's first frame is painted, and ends, so that a script
// can time start-up again and again.
class TStartupTime {
  public:
    static bool Requested();
    // Seconds since the process started, from the kernel's record of it
    // (clock-tick resolution); -1 where that record cannot be read.
    static double SecondsSinceProcessStart();
    // Processor time (user and system) the process has used so far.
    static double ProcessorSeconds();
    // Prints the line and ends the event loop.
    static void ReportAndQuit();
};
