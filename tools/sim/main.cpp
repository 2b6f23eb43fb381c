// lumivale-sim: runs scenario files against the whole game, headless.
#include "sim/Runner.h"

int main(int argc, char** argv) {
    return sim::runnerMain(argc, argv);
}
