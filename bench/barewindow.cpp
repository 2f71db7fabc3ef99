// A bare Qt Widgets window: the yardstick for start-up times. It shows an
// empty window and waits to be ended.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(320, 240);
    window.show();
    return app.exec();
}
