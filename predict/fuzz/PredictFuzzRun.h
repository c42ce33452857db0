// Shared body of the predictor's fuzz targets: one whole prediction of the input, annotated
// copy included, run to its end. Every command costs bounded work, so no run needs cutting
// short; a run that takes long is a finding for the fuzzer's own time-out.
#pragma once

#include "predict/CPredictMachine.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace predict::fuzz {

inline void runPrediction(const std::string& prefix, const std::uint8_t* data, std::size_t size)
{
    static CPredictMachine machine;
    // In memory, one pair of files per fuzzing process; both go again after every run.
    static const std::string input = "/dev/shm/carvona-predict-fuzz-" + std::to_string(std::random_device{}()) + ".prn";
    static const std::string output = input + ".PRE";
    std::FILE* f = std::fopen(input.c_str(), "wb");
    if (f == nullptr)
        return;
    std::fwrite(prefix.data(), 1, prefix.size(), f);
    if (size != 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (machine.Reset() && machine.Start(input, output))
        machine.Join();
    std::remove(input.c_str());
    std::remove(output.c_str());
}

} // namespace predict::fuzz
