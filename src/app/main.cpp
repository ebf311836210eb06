// Lexarium: the program starts here. It reads no arguments; everything it needs lies in its own
// folder beside the executable.

#include "HeapPolicy.h"
#include "MainWnd.h"

#include <QApplication>
#include <QFile>

int main(int argc, char** argv) {
    KeepFreedHeapForReuse();
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Lexarium"));
    // The program folder is the folder of the executable itself, as the file system names it.
    const std::string appDir = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    tMainWindow window(appDir);
    if (!window.iniFound())
        return window.exitCode();
    window.show();
    const int result = QApplication::exec();
    return result != 0 ? result : window.exitCode();
}
