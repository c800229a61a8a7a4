#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Running the real program from a test: a shell command's standard output and exit code,
// and the PNG screenshots the program writes.
namespace test {

struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

// Runs the command through the shell and collects its standard output.
ProgramRun RunCommand(const std::string& command);

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // The pixel at (x, y), y from the top: four bytes R, G, B, A.
    const uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

bool ReadPng(const std::string& path, PngImage& image);

// Makes `to` a bundle folder for one run: links to every file of the built bundle `from`,
// and a copy of its settings with `extraSettings` appended (e.g. a content server that
// refuses at once).
void LinkBundle(const std::filesystem::path& from, const std::filesystem::path& to,
                const std::string& extraSettings);

} // namespace test
