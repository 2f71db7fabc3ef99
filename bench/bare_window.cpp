// The yardstick for the designer's start-up: a bare Qt Widgets main window
// with a label, shown and left as soon as the event loop runs, as the
// designer does under TESSALOOM_EXIT_AFTER_START.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Tessaloom"), &window));
    window.resize(640, 480);
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
