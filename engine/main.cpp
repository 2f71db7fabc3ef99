#include "engine/enginemain.h"
#include "platform/utf8locale.h"

int main(int argc, char** argv)
{
    tlm::useUtf8Locale();
    return tlm::engine::runEngine(argc, argv);
}
