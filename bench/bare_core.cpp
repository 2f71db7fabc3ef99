// The yardstick of the idle watcher's figures: a bare QCoreApplication
// waiting in its event loop until it is ended.
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return app.exec();
}
