#include "app/application.h"

int main(int argc, char** argv)
{
    return tlm::runTessaloom(argc, argv);
}
