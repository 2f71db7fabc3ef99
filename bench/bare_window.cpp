// The yardstick for start-up times: a bare Qt Widgets main window with a
// label. With --quit it leaves as soon as the event loop runs, as the
// designer does under TESSALOOM_EXIT_AFTER_START; otherwise it waits to be
// ended, as a screensaver's window does.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstring>

int main(int argc, char** argv)
{
    const bool quit = argc > 1 && std::strcmp(argv[1], "--quit") == 0;
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Tessaloom"), &window));
    window.resize(640, 480);
    window.show();
    if (quit)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
