#include "platform/forms/shell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <cstring>

void ShellExecuteA(const char* verb, const char* file) {
    if (!verb || !file || std::strcmp(verb, "open") != 0) {
        return;
    }
    // Qt hands the address to the desktop's opener (xdg-open on X11) as one
    // argument; a failure is ignored, as nothing could be done about it here.
    const QUrl url(QString::fromUtf8(file), QUrl::StrictMode);
    if (url.isValid()) {
        QDesktopServices::openUrl(url);
    }
}
