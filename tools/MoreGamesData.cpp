// The build's generator of the more-games screen's data files: writes the made-up content
// into the folder given (created when missing).
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "MoreGamesContent.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: moregames_data FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::string partial;
    for (size_t i = 0; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/') {
            partial = folder.substr(0, i);
            if (!partial.empty()) {
                ::mkdir(partial.c_str(), 0755);
            }
        }
    }
    if (!moregames_data::WriteContent(folder)) {
        std::fprintf(stderr, "moregames_data: cannot write the files into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
