// A failed file operation is told in the same words on every machine: a
// folder where a file is wanted, a name too long, and Windows' error codes
// as the errors they are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/live/file_error.h"
#include "platform/live/whole_file.h"
#include "platform/live/windows_errors.h"

namespace {

namespace fs = std::filesystem;

TEST(FileError, AFolderAndALongNameAreSaidPlainly) {
    EXPECT_EQ(file_error_words(EISDIR), "it is a folder");
    EXPECT_EQ(file_error_words(ENAMETOOLONG), "the name is too long");
    EXPECT_EQ(file_error_words(ENOSPC), std::strerror(ENOSPC)) << "the rest in the C library's words";

    const fs::path folder = fs::path(testing::TempDir()) / ("file-error-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "file") << "x";
    // Windows refuses a folder opened as a file with "access denied".
    EXPECT_EQ(file_error_at(folder.string(), EACCES), EISDIR);
    EXPECT_EQ(file_error_at((folder / "file").string(), EACCES), EACCES) << "a file is only refused";
    EXPECT_EQ(file_error_at((folder / "none").string(), EACCES), EACCES);
    EXPECT_EQ(file_error_at(folder.string(), ENOSPC), ENOSPC);
    // A name "not found" that no file system could hold is too long (Wine's
    // MoveFileEx says "not found"): 255 characters are a name, 256 are not,
    // counted as characters, not UTF-8 bytes.
    const std::string base = (folder / "").string();
    EXPECT_EQ(file_error_at(base + std::string(256, 'n'), ENOENT), ENAMETOOLONG);
    EXPECT_EQ(file_error_at(base + std::string(256, 'n') + "\\short.txt", ENOENT), ENAMETOOLONG) << "a folder's name";
    EXPECT_EQ(file_error_at(base + std::string(255, 'n'), ENOENT), ENOENT);
    std::string umlauts;
    for (int i = 0; i < 200; ++i) umlauts += "\xc3\xa4";  // 200 characters, 400 bytes
    EXPECT_EQ(file_error_at(base + umlauts, ENOENT), ENOENT);
    fs::remove_all(folder);
}

// Windows' documented codes (winerror.h's values) and what each is told as.
TEST(FileError, WindowsCodesAreToldAsTheErrorsTheyAre) {
    struct Case {
        unsigned long code;
        int error;
    };
    const Case cases[] = {
        {2, ENOENT},          // the file is not found
        {3, ENOENT},          // nor its folder
        {5, EACCES},          // access denied
        {19, EROFS},          // a write-protected disk
        {32, EACCES},         // another program has it open
        {39, ENOSPC},         // the disk is full
        {80, EEXIST},         // the file exists
        {112, ENOSPC},        // not enough space on the disk
        {123, EINVAL},        // a name with a character no name may hold
        {183, EEXIST},        // it exists already
        {206, ENAMETOOLONG},  // the file name or extension is too long
        {267, ENOTDIR},       // the folder name is invalid
        {1117, EIO},          // an I/O device error, and anything else
    };
    for (const Case& c : cases) EXPECT_EQ(errno_of_windows_error(c.code), c.error) << "Windows error " << c.code;
    EXPECT_EQ(file_error_words(errno_of_windows_error(206)), "the name is too long");
}

// A settings file, picture or statistics file named as a folder that exists.
TEST(FileError, AWholeFileWrittenOverAFolderSaysItIsAFolder) {
    const fs::path folder = fs::path(testing::TempDir()) / ("file-error-whole-" + std::to_string(::getpid()));
    fs::create_directories(folder / "taken");
    const std::string problem = write_whole_file((folder / "taken").string(), [](std::FILE* f) -> std::string {
        std::fputs("text\n", f);
        return {};
    });
    EXPECT_EQ(problem, "cannot write " + (folder / "taken").string() + ": it is a folder");
    const std::string long_name(300, 'n');
    const std::string too_long =
        write_whole_file((folder / long_name).string(), [](std::FILE*) { return std::string{}; });
    EXPECT_NE(too_long.find(": the name is too long"), std::string::npos) << too_long;
    fs::remove_all(folder);
}

}  // namespace
