/*
 * Builds the command that opens an address from the BROWSER and PATH variables and starts it
 * through lfplat without a shell. BrowserCommand splits the BROWSER list into commands and each
 * command into words, and takes the first command whose program is found as an executable regular
 * file; xdg-open is always tried last. It puts the address in place of each "%s" word, or after
 * the last word if there is none. OpenInBrowser gives the program and its arguments to lfplat
 * apart, and asks for an end notice only when the program started is xdg-open.
 */
#include "upload/ui/BrowserLaunch.h"

#include "platform/ProgramStart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace upload {

namespace {

// Empty parts are dropped, so "a::b" gives {a, b}, a leading or trailing separator adds nothing,
// and empty text gives an empty list.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// The path must be a regular file, so a folder with its execute bit set does not count, and this
// process must be allowed to execute it.
bool IsProgram(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program's full path, or empty.
std::string FindProgram(const std::string& name, const char* searchPath)
{
    // A name holding a slash, such as "./browser", is checked as given and never searched for in
    // the folders.
    if (name.find('/') != std::string::npos)
        return IsProgram(name) ? name : std::string();
    // A null PATH means no folder is searched; because Split drops empty parts, an empty PATH
    // entry does not stand for the current folder.
    for (const std::string& folder : Split(searchPath ? searchPath : "", ':'))
        if (IsProgram(folder + "/" + name))
            return folder + "/" + name;
    return {};
}

}  // namespace

std::vector<std::string> BrowserCommand(const std::string& url, const char* browserList, const char* searchPath)
{
    std::vector<std::string> commands = Split(browserList ? browserList : "", ':');
    commands.push_back("xdg-open");
    for (const std::string& command : commands) {
        std::vector<std::string> words = Split(command, ' ');
        if (words.empty())
            continue;
        // A command whose program is not found is skipped, and the next one is tried.
        const std::string program = FindProgram(words[0], searchPath);
        if (program.empty())
            continue;
        words[0] = program;
        bool placed = false;
        // Only whole words are replaced: "firefox --new-tab %s" gives {full path, "--new-tab",
        // url}, but "--url=%s" stays as it is and the address is added at the end.
        for (size_t i = 1; i < words.size(); ++i)
            if (words[i] == "%s") {
                words[i] = url;
                placed = true;
            }
        if (!placed)
            words.push_back(url);
        return words;
    }
    return {};
}

int OpenInBrowser(const std::string& url, int* endNotice)
{
    // The caller sees -1, meaning there is nothing to watch, unless the start below hands back a
    // notice.
    if (endNotice)
        *endNotice = -1;
    std::vector<std::string> command = BrowserCommand(url, std::getenv("BROWSER"), std::getenv("PATH"));
    if (command.empty())
        return lfplat::kStartFileNotFound;
    const std::string program = command.front();
    command.erase(command.begin());
    // Only the desktop's launcher tells by its status whether the address opened; a
    // browser named in BROWSER is the browser itself, whose status at the end of a
    // session says nothing about this address.
    const bool launcher = program.substr(program.rfind('/') + 1) == "xdg-open";
    return lfplat::StartProgramSilently(program, command, launcher ? endNotice : nullptr);
}

// Only a positive end value counts as a failure; 0 and below do not.
bool LauncherFailed(int ended) { return ended > 0; }

}  // namespace upload
