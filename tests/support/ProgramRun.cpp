/*
 * Reads the program's PNG screenshots into RGBA bytes with libpng's simplified reader, and builds
 * bundle folders for single runs out of symbolic links to a built bundle, only the settings file
 * being written anew.
 */
#include "ProgramRun.h"

#include <png.h>

#include <fstream>
#include <string>

namespace test {

bool ReadPng(const std::string& path, PngImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return false;
    }
    // Setting RGBA before the finish call makes libpng convert whatever the file holds to four
    // bytes a pixel, the layout At() indexes.
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) != 0;
}

void LinkBundleFiles(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        if (entry.path().filename() != "config.txt") {
            std::filesystem::create_symlink(entry.path(), to / entry.path().filename());
        }
    }
}

void LinkBundle(const std::filesystem::path& from, const std::filesystem::path& to,
                const std::string& extraSettings) {
    LinkBundleFiles(from, to);
    std::ifstream settings(from / "config.txt");
    std::ofstream(to / "config.txt") << settings.rdbuf() << extraSettings;
}

} // namespace test
