#pragma once

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

/** Wall time and peak memory, as the benchmarks print them (Linux). */
namespace BenchMeasures
{
    inline double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    /** The process's peak resident memory since start or the last reset, in MB. */
    inline double peakMegabytes()
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind ("VmHWM:", 0) == 0)
                return std::atof (line.c_str() + 6) / 1024.0;

        return 0.0;
    }
}
