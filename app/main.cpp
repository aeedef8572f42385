/*
 * Turns the command line into an exit code: 2 with the error on stderr, 0 after printing the help,
 * otherwise whatever RunApp returns.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tw::ParseResult parsed = tw::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(tw::Usage().c_str(), stdout);
        return 0;
    }
    return tw::RunApp(parsed.options);
}
