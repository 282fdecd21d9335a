/*
 * Writes the emulated screen to a PNG in the pictures folder: the folder is found and made,
 * time-stamped names are tried with rising numbers, and the path comes back once the write reports
 * no problem; each failure ends the save with a message and an empty path.
 */
#include "platform/sdl/picture_key.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/live/png_shot.h"
#include "platform/sdl/host_folders.h"

std::string picture_file_name(const std::tm& when, int number) {
    char name[64];
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as 2026 and 12.
    std::snprintf(name, sizeof name, "veklija-%04d-%02d-%02d-%02d-%02d-%02d", when.tm_year + 1900, when.tm_mon + 1,
                  when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
    std::string text = name;
    if (number > 1) text += "-" + std::to_string(number);
    return text + ".png";
}

std::string save_picture(const VideoMemory& video) {
    const std::string folder = pictures_folder();
    if (folder.empty()) {
        std::fputs("veklija: the picture is not saved: there is no home folder to put it in\n", stderr);
        return {};
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "veklija: the picture is not saved: cannot make the folder %s: %s\n", folder.c_str(),
                     ec.message().c_str());
        return {};
    }
    const std::time_t now = std::time(nullptr);
    std::tm when{};
    if (const std::tm* local = std::localtime(&now)) when = *local;
    std::string path;
    for (int number = 1; number < 1000; ++number) {
        path = (std::filesystem::path(folder) / picture_file_name(when, number)).string();
        // With ec given, a failed check does not throw but answers false, which ends the search
        // and leaves the outcome to the write.
        if (!std::filesystem::exists(path, ec)) break;
    }
    const std::string problem = write_screen_png(path, video);
    if (!problem.empty()) {
        std::fprintf(stderr, "veklija: the picture is not saved: %s\n", problem.c_str());
        return {};
    }
    std::fprintf(stderr, "veklija: picture saved as %s\n", path.c_str());
    return path;
}
