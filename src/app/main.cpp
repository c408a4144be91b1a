/*
 * Parses the command line, then exits with the parser's code or runs the game.
 */
#include "app/GameApp.h"
#include "app/Options.h"

int main(int argc, char** argv) {
    glasspunch::ParseOutcome parsed = glasspunch::parseOptions(argc, argv);
    if (!parsed.options) return parsed.exitCode;
    return glasspunch::runGame(*parsed.options);
}
