#pragma once
// The desktop's "open" for a target: a web page, a mail address, a document. Whatever the desktop
// makes of it is its own business; a target it cannot open reports nothing.
class QUrl;

void ShellOpen(const QUrl& target);
