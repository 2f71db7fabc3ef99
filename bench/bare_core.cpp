// The yardstick of the idle watcher's figures: a bare QCoreApplication
// waiting in its event loop until it is ended (or, with --quit, leaving at
// once).
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // --quit: started and gone, the floor of any Qt program's run.
    if (argc > 1 && qstrcmp(argv[1], "--quit") == 0)
        return 0;
    return app.exec();
}
