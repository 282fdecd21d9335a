// Where the desktop's pictures go: XDG_PICTURES_DIR as user-dirs.dirs writes
// it, and the pictures' names by date and time.
#include <gtest/gtest.h>

#include "platform/sdl/host_folders.h"
#include "platform/sdl/picture_key.h"

namespace {

TEST(HostFolders, ReadsThePicturesFolderFromUserDirs) {
    struct Case {
        const char* text;
        const char* folder;
    };
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/p/Pictures"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/home/p/Bilder"},
        {"XDG_PICTURES_DIR=\"/srv/photos/\"", "/srv/photos"},
        {"  XDG_PICTURES_DIR=\"$HOME/My\\ Pictures\"  \r\n", "/home/p/My Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/p/b"},  // the last one, as a shell
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/p"},                                    // turned off: the home itself
        // None to be had: the caller falls back to ~/Pictures.
        {"", ""},
        {"# XDG_PICTURES_DIR=\"$HOME/x\"\n", ""},
        {"XDG_PICTURES_DIR=$HOME/unquoted\n", ""},
        {"XDG_PICTURES_DIR=\"relative/path\"\n", ""},
        {"XDG_PICTURES_DIR=\"\"\n", ""},
        {"XDG_PICTURES_DIRECTORY=\"$HOME/x\"\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pictures_dir_from_user_dirs(c.text, "/home/p"), c.folder) << c.text;
    EXPECT_EQ(pictures_dir_from_user_dirs("XDG_PICTURES_DIR=\"$HOME/x\"\n", ""), "");  // no home to put it in
}

TEST(HostFolders, NamesPicturesByDateAndTime) {
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 5;
    when.tm_hour = 9;
    when.tm_min = 3;
    when.tm_sec = 7;
    EXPECT_EQ(picture_file_name(when, 1), "veklija-2026-12-05-09-03-07.png");
    EXPECT_EQ(picture_file_name(when, 2), "veklija-2026-12-05-09-03-07-2.png");
}

}  // namespace
