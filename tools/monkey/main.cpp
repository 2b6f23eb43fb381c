// lumivale-monkey: random play over every screen with the game's invariants checked.
#include "monkey/Monkey.h"

int main(int argc, char** argv) {
    return monkey::monkeyMain(argc, argv);
}
