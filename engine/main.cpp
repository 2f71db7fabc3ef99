/*
 * Hands the command line to runEngine() and returns its result as exit code.
 */
#include "engine/enginemain.h"

int main(int argc, char** argv)
{
    return tlm::engine::runEngine(argc, argv);
}
