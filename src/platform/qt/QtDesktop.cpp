#include "platform/qt/QtDesktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <QUrl>

QUrl CQtDesktop::ToUrl(const std::string& pathOrUrl)
{
    const QString text = QString::fromStdString(pathOrUrl);
    // Only these schemes are taken as addresses, so a file name with a colon in it is
    // never mistaken for a request to some other handler.
    static const char* const kSchemes[] = {"http://", "https://", "mailto:", "file:"};
    for (const char* scheme : kSchemes) {
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return QUrl(text, QUrl::StrictMode);
    }
    if (text.isEmpty())
        return QUrl();
    return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
}

BOOL CQtDesktop::OpenPath(const std::string& pathOrUrl)
{
    const QUrl url = ToUrl(pathOrUrl);
    if (!url.isValid() || url.isEmpty())
        return FALSE;
    return QDesktopServices::openUrl(url) ? TRUE : FALSE;
}
