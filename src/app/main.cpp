#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Pointerforge");
    QMainWindow w;
    w.setWindowTitle("Pointerforge");
    w.show();
    return QApplication::exec();
}
