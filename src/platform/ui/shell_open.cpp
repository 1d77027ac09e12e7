/*
 * Hands the target to the desktop's open action and ignores the outcome.
 */
#include "platform/ui/shell_open.h"

#include <QDesktopServices>
#include <QUrl>

void ShellOpen(const QUrl& target) {
    QDesktopServices::openUrl(target);
}
