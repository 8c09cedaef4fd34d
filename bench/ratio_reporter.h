// A console reporter that also keeps each benchmark's time per iteration, so that a run can
// print its ratios (ours against the plain operation) at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.run_name.function_name] = run.real_accumulated_time / run.iterations;
    }
    // "what ours ms / floor ms = ratio", when both benchmarks ran.
    void PrintRatio(const char* what, const std::string& ours, const std::string& floor)
    {
        const double oursTime = seconds[ours], floorTime = seconds[floor];
        if (oursTime > 0 && floorTime > 0)
            std::printf("\n%s %.2f ms / plain %.2f ms = %.2fx\n", what, oursTime * 1e3,
                        floorTime * 1e3, oursTime / floorTime);
    }
    std::map<std::string, double> seconds;  // benchmark name -> seconds per iteration
};
