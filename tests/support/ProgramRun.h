#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// What a test reads of the real program (started by LiveProgram.h): a run's standard output
// and exit status, the PNG screenshots the program writes; and the folders of a run.
namespace test {

struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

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

// Whether a pixel lies within `tolerance` of a colour (anything with r, g and b) in each of
// its three channels.
template <typename Colour> bool Near(const uint8_t* pixel, const Colour& colour, int tolerance) {
    return std::abs(pixel[0] - colour.r) <= tolerance &&
           std::abs(pixel[1] - colour.g) <= tolerance && std::abs(pixel[2] - colour.b) <= tolerance;
}

// How many pixels of the box [x0, x1) x [y0, y1) pass `test`.
inline int Count(const PngImage& image, int x0, int y0, int x1, int y1,
                 const std::function<bool(const uint8_t*)>& test) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            n += test(image.At(x, y)) ? 1 : 0;
        }
    }
    return n;
}

// An empty folder for the running test: the system's temporary folder / `prefix`_<test
// name>_<process id>, emptied first if an earlier run left it.
std::filesystem::path FreshTestFolder(const std::string& prefix);

// Makes `to` a bundle folder of links to every file of the built bundle `from` but its
// settings (config.txt), which the caller writes.
void LinkBundleFiles(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes `to` a bundle folder for one run: links to every file of the built bundle `from`,
// and a copy of its settings with `extraSettings` appended (e.g. a content server that
// refuses at once).
void LinkBundle(const std::filesystem::path& from, const std::filesystem::path& to,
                const std::string& extraSettings);

} // namespace test
