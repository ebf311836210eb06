// SPDX-License-Identifier: GPL-3.0-or-later
// Lexarium: the program starts here. Its only argument is --version; everything else it needs
// it finds through its data places, beside the executable or in the user's folders.

#include "DataPlaces.h"
#include "HeapPolicy.h"
#include "MainWnd.h"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Answered before the window system is reached, so that it works without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("Lexarium " LEX_VERSION);
        return 0;
    }
    KeepFreedHeapForReuse();
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Lexarium"));
    app.setApplicationVersion(QStringLiteral(LEX_VERSION));
    // The program folder is the folder of the executable itself, as the file system names it.
    const std::string appDir = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    tMainWindow window(PlacesForProgram(appDir));
    if (!window.iniFound())
        return window.exitCode();
    window.show();
    const int result = QApplication::exec();
    return result != 0 ? result : window.exitCode();
}
