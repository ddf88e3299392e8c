// irremote: the program that programs learning infrared remote controls.

#include "main/forms/ProgramStart.h"

int main(int argc, char** argv) {
    return ir::main::forms::runProgram(argc, argv);
}
