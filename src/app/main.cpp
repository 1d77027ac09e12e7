#include "app/qt_translations.h"
#include "app/tmain.h"
#include "platform/ui/qt_dialogs.h"
#include "platform/qt_serial_transport.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

int main(int argc, char* argv[]) {
    // Fractional desktop scales (125 %, 150 %) are used as they are, not rounded to whole steps.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    InstallQtTranslations(app);
    // The menu entry's icon names the program to the desktop; the window shows the same one.
    QGuiApplication::setDesktopFileName("konfigurator");
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/resources/icons/konfigurator-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    // Message boxes carry the program's name; a display name would also be appended to the
    // window's own caption, which must read exactly as it does.
    QApplication::setApplicationName("Конфигуратор");
    QFont font("DejaVu Sans");
    font.setPointSize(8);
    QApplication::setFont(font);

    QtDialogs dialogs;
    TMain window(dialogs, std::make_unique<QtSerialTransport>());
    dialogs.setParent(&window);
    window.show();
    window.activateWindow();
    return app.exec();
}
