// Shared body of the predictor's fuzz targets: one whole prediction of the input, annotated
// copy included, cut short when its simulated waits take too long in real time.
#pragma once

#include "predict/CPredictMachine.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

namespace predict::fuzz {

inline void runPrediction(const std::string& prefix, const std::uint8_t* data, std::size_t size)
{
    static CPredictMachine machine;
    static const std::string input = "/dev/shm/carvona-predict-fuzz-" + std::to_string(reinterpret_cast<std::uintptr_t>(&machine)) + ".prn";
    static const std::string output = input + ".PRE";
    std::FILE* f = std::fopen(input.c_str(), "wb");
    if (f == nullptr)
        return;
    std::fwrite(prefix.data(), 1, prefix.size(), f);
    if (size != 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    // Both files go as soon as the run is over (Cancel waits for the worker), so that nothing of
    // a fuzzing session stays in memory-backed /dev/shm.
    const auto removeFiles = [] {
        std::remove(input.c_str());
        std::remove(output.c_str());
    };
    if (machine.Reset() && machine.Start(input, output)) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (machine.IsRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        machine.Cancel();
    }
    removeFiles();
}

} // namespace predict::fuzz
