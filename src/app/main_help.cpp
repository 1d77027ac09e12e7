// The help command and the support window of the main window.
#include "app/tformsupport.h"
#include "app/tmain.h"
#include "platform/dialogs.h"
#include "platform/ui/help_viewer.h"
#include "platform/ui/shell_open.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <utility>

QString TMain::executableDir() const {
    return options_.executableDir.isEmpty() ? QCoreApplication::applicationDirPath() : options_.executableDir;
}

void TMain::N3Click() {
    ShowHelp(std::exchange(helpTopic_, QString()), false);
}

void TMain::ShowHelp(const QString& topic, bool overModalDialog) {
    // "helpme.chm" of the current folder (HelpFile names it relative to it), then the program's:
    // when there is one, the desktop's viewer for it shows it.
    for (const QString& chm : {QDir::current().filePath("helpme.chm"), ApplicationHelpFile}) {
        if (QFileInfo(chm).isFile()) {
            ShellOpen(QUrl::fromLocalFile(QFileInfo(chm).absoluteFilePath()));
            return;
        }
    }
    if (!HelpViewer) {
        const QString documentation = HelpWindow::FindDocumentation(executableDir());
        if (documentation.isEmpty()) {
            dialogs.showMessage("Справка не найдена.");
            return;
        }
        auto* viewer = new HelpWindow(documentation, this);
        if (!viewer->Ok()) {
            delete viewer;
            dialogs.showMessage("Справка не найдена.");
            return;
        }
        HelpViewer = viewer;
    }
    HelpViewer->ShowTopic(topic, overModalDialog);
}

void TMain::N6Click() {
    TFormsupport Formsupport(this);
    Formsupport.exec();
}
